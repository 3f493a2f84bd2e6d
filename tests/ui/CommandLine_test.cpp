// The window program's arguments as main() splits them: the application here is made from them as the program
// makes its own, so Qt takes its options from what it is given, and what it is not given it cannot take.
#include "CommandLine.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QStyle>

#include <string>
#include <vector>

using uitest::Entries;
using uitest::Window;

namespace {

// Qt's options before "--", words after it that look like Qt's options; on Linux, one Shift_JIS name among them.
std::vector<std::string> ProgramWords() {
    // "-style fusion" stands before "--" and is Qt's to take. The "-reverse" and "-style" after it
    // are file names, and Qt would act on them if they reached it.
    std::vector<std::string> words{"velbrook", "-style", "fusion", "v1.str", "--", "-reverse", "-style", "plain.str"};
#ifndef Q_OS_WIN
    // Index 4 is where "--" stands, so the name goes in just before it, as the second file after
    // v1.str.
    words.insert(words.begin() + 4, uitest::Ansi("新版.str"));
#endif
    return words;
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
public:
    // Keeps a reference, so the arguments must outlive the test object; main() declares them
    // first.
    explicit CommandLineTest(ui::ProgramArguments& arguments) : arguments_(arguments) {}

private slots:
    void words_after_the_end_of_options_reach_neither_qt_nor_our_options_and_are_merged() {
        QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion")); // before "--": Qt's
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);     // not mirrored by "-reverse"

        Window w;
        const QString home = QDir::currentPath();
        // Relative names are resolved against the current folder, so it is changed for the parsing
        // and put back right after, before the checks that could end the test early.
        QVERIFY(QDir::setCurrent(w.dir.path()));
        // Read back from the system instead of taken from w.dir, since the two may spell the same
        // folder differently, for instance through a symbolic link.
        const QString here = QDir::currentPath();
        const ui::CommandLine line = ui::ParseCommandLine(arguments_.Ours());
        QVERIFY(QDir::setCurrent(home));

        QStringList expected;
        for (const char* name : {"v1.str", "-reverse", "-style", "plain.str"}) {
            // Each file holds one entry whose ID is the file's own name, so no two files share a
            // row and the merged row count equals the file count.
            uitest::WriteFile(w.dir.filePath(name), uitest::StrBytes(Entries{{name, "x"}}));
            expected.append(here + "/" + name);
        }
#ifndef Q_OS_WIN
        // This name is not valid UTF-8, so the path is put together from bytes and turned into a
        // QString by PathFromBytes.
        const std::string shiftJis = ui::PathBytes(here) + "/" + uitest::Ansi("新版.str");
        const uitest::FileNamed file(shiftJis, uitest::StrBytes(Entries{{"IDS_SJIS", "x"}}));
        // Position 1, after v1.str, matches the place ProgramWords() gave it.
        expected.insert(1, ui::PathFromBytes(shiftJis));
#endif
        QCOMPARE(int(line.action), int(ui::CommandLine::Action::Window));
        QCOMPARE(line.files, expected);

        w.window->OpenFiles(line.files);
        // One confirmation is expected for each file: four on Windows, five elsewhere.
        QCOMPARE(w.dialogs.messages.size(), std::size_t(expected.size()));
        for (const auto& message : w.dialogs.messages)
            QCOMPARE(message.kind, ui::MessageKind::Confirmation);
        QCOMPARE(w.window->Rows().size(), std::size_t(expected.size()));
    }

    void a_translation_opens_over_the_files_merged() {
        Window w;
        const QString dir = w.dir.path();
        // Gives one option its value as the next word and the other after "=", so both spellings
        // are covered. old.str is named twice, as the original and as a file to merge.
        const ui::CommandLine line =
            ui::ParseCommandLine({QStringLiteral("--translation"), dir + QStringLiteral("/old_en.str"),
                                  QStringLiteral("--original=") + dir + QStringLiteral("/old.str"),
                                  dir + QStringLiteral("/old.str"), dir + QStringLiteral("/new.str")});
        QCOMPARE(int(line.action), int(ui::CommandLine::Action::Window));
        QCOMPARE(line.translation, dir + QStringLiteral("/old_en.str"));
        QCOMPARE(line.original, dir + QStringLiteral("/old.str"));
        QCOMPARE(line.files.size(), 2);
        // The files are copied after parsing, so the parser has to accept names that do not exist
        // yet.
        for (const QString& name : {QStringLiteral("old.str"), QStringLiteral("new.str"), QStringLiteral("old_en.str")})
            QVERIFY(QFile::copy(QStringLiteral(VELBROOK_SAMPLES "/") + name, w.dir.filePath(name)));
        w.window->OpenFiles(line.files);
        // The translation is laid over the merged rows, so the files are opened first.
        w.window->OpenTranslationFiles(line.translation, line.original);
        QVERIFY(w.window->Translation());
        QVERIFY(w.window->Translation()->IsNewVersion());
        QVERIFY(w.dialogs.openRequests.empty()); // nothing asked

        // Refused as usage errors.
        for (const QStringList& args :
             {QStringList{"--translation"}, QStringList{"--translation", "tr.str"},
              QStringList{"--original", "o.str", "a.str"}, QStringList{"--translation=", "a.str"}}) {
            // In turn: an option without its value, a translation with no file to merge, an
            // original without a translation, and an empty value. Nothing parsed so far may remain
            // in the result.
            const ui::CommandLine wrong = ui::ParseCommandLine(args);
            QCOMPARE(int(wrong.action), int(ui::CommandLine::Action::Usage));
            QVERIFY(wrong.translation.isEmpty() && wrong.files.isEmpty());
        }
        QVERIFY(ui::HelpText().contains(QStringLiteral("--translation TR")));
    }

private:
    ui::ProgramArguments& arguments_;
};

// Written out instead of using QTEST_MAIN because two sets of arguments are needed: the
// application gets the made-up words, while the test runner gets the real command line.
int main(int argc, char** argv) {
    std::vector<std::string> words = ProgramWords();
    // These pointers lead into the strings of words, which must stay unchanged and alive as long
    // as the application, since Qt keeps using the argc and argv it was given.
    std::vector<char*> programArgv;
    for (std::string& word : words)
        programArgv.push_back(word.data());
    // argv ends with a null pointer that argc does not count, hence words.size() below.
    programArgv.push_back(nullptr);
    ui::ProgramArguments arguments(static_cast<int>(words.size()), programArgv.data());
    QApplication app(arguments.QtArgc(), arguments.QtArgv());
    app.setAttribute(Qt::AA_Use96Dpi, true);
    CommandLineTest test(arguments);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "CommandLine_test.moc"
