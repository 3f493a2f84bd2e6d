/*
 * Runs the main window on files: named on the command line, chosen in the open prompt or dropped,
 * and written back as STR or CSV, with velbrook-cli as the yardstick for the CSV bytes. Answers to
 * the prompts are queued first, a command is then run, and the recorded events, prompt requests,
 * table snapshot and files are compared. The byte-level checks use Shift_JIS, which a helper makes
 * from the UTF-8 of the source. Parts that rest on POSIX behaviour, such as byte file names and
 * named pipes, are skipped or left out on Windows.
 */
#include "AnsiCodePage.h"
#include "CommandLine.h"
#include "ErrorBox.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <cerrno>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using uitest::Entries;
using uitest::Snapshot;
using uitest::StrBytes;
using uitest::Window;

namespace {

const Entries kFirst{{"IDS_A", "りんご"}, {"IDS_B", "みかん"}, {"IDS_C", "ぶどう"}};
const Entries kSecond{{"IDS_A", "りんご"}, {"IDS_B", "ミカン"}, {"IDS_D", "もも"}};
// What merging kFirst and then kSecond reports, a beep before each message. The second reads 3
// entries: IDS_D is added, IDS_B updated (みかん to ミカン) and IDS_A the same, so 1, 1 and 1.
const QStringList kSummaries{"beep", "確認:読込：3 追加：3 更新:0 同一：0", "beep",
                             "確認:読込：3 追加：1 更新:1 同一：1"};

// Writes an STR file of `entries` as `name` in the window's folder, without dropping it.
QString StrFile(Window& w, const QString& name, const Entries& entries) {
    return uitest::WriteFile(w.dir.filePath(name), StrBytes(entries));
}

// The answer has to be in the queue before the action runs, since trigger() returns only after the
// prompt has been answered; with an empty queue the prompt is cancelled.
void OpenAnswering(Window& w, const QString& file, int filterIndex = 0) {
    w.dialogs.openAnswers.push_back(ui::OpenAnswer{file, filterIndex});
    w.Find<QAction>("Open")->trigger();
}

void ExportAs(Window& w, const QString& file) {
    w.dialogs.saveAnswers.push_back(ui::SaveAnswer{file, 0});
    w.Find<QAction>("CSV1")->trigger();
}

QString Folder(const QString& file) {
    return QFileInfo(file).absolutePath();
}

// Gives the Shift_JIS bytes of a UTF-8 literal, for byte file names and for CSV that is compared
// without decoding.
std::string Sj(const char* utf8) {
    return strio::ansi::FromUtf8(utf8);
}

// Standard output of velbrook-cli run in `folder`.
std::string Cli(const QString& folder, const QStringList& args) {
    QProcess cli;
    cli.setWorkingDirectory(folder);
    cli.start(QStringLiteral(VELBROOK_CLI), args);
    // Covers a program that does not start, runs over 60 seconds, crashes or returns non-zero. The
    // helper returns a string, so it cannot use QVERIFY, whose failure path is a plain return; the
    // marker text makes the caller's comparison fail instead.
    if (!cli.waitForFinished(60000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        return "<velbrook-cli failed: " + cli.readAllStandardError().toStdString() + ">";
    return cli.readAllStandardOutput().toStdString();
}

// The header and the records of CSV bytes whose state field is `state`; no record here spans lines.
std::string CsvRowsInState(const std::string& csv, const std::string& state) {
    std::string kept;
    std::size_t start = 0;
    // Works on bytes: the second byte of a Shift_JIS character is never a comma, CR or LF, so the
    // searches cannot stop inside one. A tail without a closing CR LF is left out.
    for (std::size_t end = csv.find("\r\n"); end != std::string::npos; end = csv.find("\r\n", start)) {
        const std::string line = csv.substr(start, end + 2 - start);
        const std::size_t comma = line.find(',');
        // start is 0 only for the header, which is kept whatever it holds. For "3,更新,K_JA,..." the
        // comma is at 1 and the five bytes from 2 are compared with 更新 and its comma, which keeps
        // out a longer state with the same beginning.
        if (start == 0 || line.compare(comma + 1, state.size() + 1, state + ",") == 0)
            kept += line;
        start = end + 2;
    }
    return kept;
}

} // namespace

class uMainFilesTest : public QObject {
    Q_OBJECT

private slots:
    void the_command_line_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("error");
        using A = ui::CommandLine::Action;
        const QString here = QDir::currentPath();
        QTest::newRow("nothing") << QStringList{} << int(A::Window) << QStringList{} << "";
        // The empty word is passed over: three words give two files. A relative name is joined to
        // the current folder, an absolute one stays.
        QTest::newRow("files in order, made absolute") << QStringList{"b.str", "/data/a.str", ""} << int(A::Window)
                                                       << QStringList{here + "/b.str", "/data/a.str"} << "";
        // -h counts even behind an unknown option, and a.str is not handed on: in these rows an
        // action other than Window comes with an empty list.
        QTest::newRow("help wins") << QStringList{"a.str", "--bogus", "-h"} << int(A::Help) << QStringList{} << "";
        QTest::newRow("version") << QStringList{"--version", "a.str"} << int(A::Version) << QStringList{} << "";
        QTest::newRow("unknown option") << QStringList{"a.str", "-x"} << int(A::Usage) << QStringList{}
                                        << "unknown option '-x'";
        // After -- even --help and -x are file names.
        QTest::newRow("-- ends the options")
            << QStringList{"--", "--help", "-x"} << int(A::Window) << QStringList{here + "/--help", here + "/-x"} << "";
    }

    void the_command_line() {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QStringList, files);
        QFETCH(QString, error);
        const ui::CommandLine line = ui::ParseCommandLine(args);
        QCOMPARE(int(line.action), action);
        QCOMPARE(line.files, files);
        QCOMPARE(line.error, error);
    }

    void files_on_the_command_line_merge_in_order_as_drops() {
        Window dropped;
        dropped.DropStr(QStringLiteral("v1.str"), kFirst);
        dropped.DropStr(QStringLiteral("v2.str"), kSecond);

        Window w;
        w.window->OpenFiles({StrFile(w, "v1.str", kFirst), StrFile(w, "v2.str", kSecond)});
        QCOMPARE(w.dialogs.events, kSummaries);
        QCOMPARE(Snapshot(*w.window), Snapshot(*dropped.window));
        QVERIFY(w.Find<QProgressBar>("PrgBar")->isHidden());
    }

    void a_file_that_fails_does_not_stop_the_ones_after_it() {
        Window w;
        const QString notes = uitest::WriteFile(w.dir.filePath("notes.txt"), "just text\r\n");
        // Two kinds of failure come before the good file: one that is no STR file, which beeps and
        // warns, and one that does not exist, which gets an error box without a beep.
        w.window->OpenFiles({notes, w.dir.filePath("missing.str"), StrFile(w, "v1.str", kFirst)});
        QCOMPARE(w.dialogs.events, QStringList({"beep", "警告:STRファイルではありません",
                                                ui::ApplicationTitle(QCoreApplication::applicationFilePath()) + ":" +
                                                    w.dir.filePath("missing.str") + ": ファイルが見つかりません.",
                                                "beep", "確認:読込：3 追加：3 更新:0 同一：0"}));
        QCOMPARE(w.Ids(), QStringList({"IDS_A", "IDS_B", "IDS_C"}));
    }

    // The words of the command line are bytes on Linux; a box names a file as it reads, here as Shift_JIS.
    void a_shift_jis_name_on_the_command_line_merges_and_a_box_names_it_as_it_reads() {
#ifdef Q_OS_WIN
        QSKIP("names are UTF-16 on Windows");
#else
        Window w;
        const std::string folder = ui::PathBytes(w.dir.path()) + "/";
        std::string present = folder + Sj("新版.str");
        std::string missing = folder + Sj("旧版.str");
        const uitest::FileNamed file(present, StrBytes(kFirst));
        char name[] = "velbrook";
        char* argv[] = {name, present.data(), missing.data(), nullptr};
        // 3 counts the program name and two files; the closing nullptr is not counted, and mid(1)
        // takes the program name off.
        const ui::CommandLine line = ui::ParseCommandLine(ui::ProgramWords(3, argv).mid(1));
        w.window->OpenFiles(line.files);
        QCOMPARE(w.dialogs.events, QStringList({"beep", "確認:読込：3 追加：3 更新:0 同一：0",
                                                ui::ApplicationTitle(QCoreApplication::applicationFilePath()) + ":" +
                                                    w.dir.filePath("旧版.str") + ": ファイルが見つかりません."}));
#endif
    }

    void open_merges_the_chosen_file_as_a_drop() {
        Window w;
        const QString v1 = StrFile(w, "v1.str", kFirst);
        const QString v2 = StrFile(w, "v2.str", kSecond);
        // The answer's file type, 2, is not what the first prompt starts with (0); it shows up in
        // the second prompt's request.
        w.dialogs.openAnswers.push_back(ui::OpenAnswer{v1, 2});
        w.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        // The first open goes by Ctrl+O, the second by the action, so shortcut and command are
        // both tried. The shortcut needs the window to be active.
        QTest::keyClick(w.Find<QTableView>("LstView"), Qt::Key_O, Qt::ControlModifier);
        OpenAnswering(w, v2);

        QCOMPARE(w.dialogs.events, QStringList({"open prompt"}) + kSummaries.mid(0, 2) + QStringList({"open prompt"}) +
                                       kSummaries.mid(2));
        const ui::OpenRequest& asked = w.dialogs.openRequests.front();
        QCOMPARE(asked.title, QStringLiteral("結合するファイルの指定"));
        QCOMPARE(asked.filters, QStringList({"STRファイル(*.str)", "テキストファイル(*.txt)", "全てのファイル(*.*)"}));
        QCOMPARE(asked.filterIndex, 0);
        QCOMPARE(w.dialogs.openRequests.at(1).filterIndex, 2); // the file type chosen last time
        QCOMPARE(w.Ids(), QStringList({"IDS_A", "IDS_B", "IDS_C", "IDS_D"}));
    }

    void cancel_in_open_does_nothing() {
        Window w;
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        w.dialogs.Forget();
        const auto before = Snapshot(*w.window);
        w.Find<QAction>("Open")->trigger();
        QCOMPARE(w.dialogs.events, QStringList({"open prompt"}));
        QCOMPARE(Snapshot(*w.window), before);
        QVERIFY(w.Find<QProgressBar>("PrgBar")->isHidden());
    }

    // The folder of the save file from the settings at first, then that of the last file opened or saved.
    void the_open_prompt_starts_in_the_folder_of_the_last_file() {
        Window w;
        // No answer is queued here or at the later bare OpenClick calls: the prompt is cancelled,
        // and its recorded request shows the folder it starts in.
        w.window->OpenClick();
        QCOMPARE(w.dialogs.openRequests.back().folder, QString());

        uitest::WriteFile(w.settingsFile, "[DirSec]\nLastFile=/data/old.str\n");
        w.window = std::make_unique<ui::TfmMain>(w.dialogs, w.settingsFile);
        w.window->OpenClick();
        QCOMPARE(w.dialogs.openRequests.back().folder, QStringLiteral("/data"));

        // One folder for each way of naming a file, so a step that fails to move the folder on
        // still shows the one before.
        QDir(w.dir.path()).mkpath("opened");
        QDir(w.dir.path()).mkpath("dropped");
        QDir(w.dir.path()).mkpath("saved");
        QDir(w.dir.path()).mkpath("exported");
        const QString opened = StrFile(w, "opened/v1.str", kFirst);
        OpenAnswering(w, opened);
        w.window->OpenClick();
        QCOMPARE(w.dialogs.openRequests.back().folder, Folder(opened));

        const QString dropped = StrFile(w, "dropped/v2.str", kSecond);
        uitest::DropFiles(*w.window, {dropped});
        w.window->OpenClick();
        QCOMPARE(w.dialogs.openRequests.back().folder, Folder(dropped));

        w.dialogs.saveAnswers.push_back(ui::SaveAnswer{w.dir.filePath("saved/out.str"), 0});
        w.window->BtnSaveClick();
        w.window->OpenClick();
        QCOMPARE(w.dialogs.openRequests.back().folder, w.dir.filePath("saved"));

        ExportAs(w, w.dir.filePath("exported/out.csv"));
        w.window->OpenClick();
        QCOMPARE(w.dialogs.openRequests.back().folder, w.dir.filePath("exported"));
    }

    // With only the 更新 rows shown and the list sorted by ID, descending: the file holds those rows in that order,
    // byte for byte as velbrook-cli writes them.
    void the_csv_export_holds_the_shown_rows_as_velbrook_cli_writes_them() {
        // Merged, these give three 更新 rows (K_COMMA, K_QUOTE, K_JA), one the same (K_SAME), one
        // only in the old list (K_GONE) and one added (K_NEW): six in all, of which the filter
        // leaves three.
        const Entries old{
            {"K_COMMA", "a,b"}, {"K_QUOTE", "say \"hi\""}, {"K_JA", "りんご"}, {"K_SAME", "同じ"}, {"K_GONE", "x"}};
        const Entries now{{"K_COMMA", "a,b,c"},
                          {"K_QUOTE", "say \"bye\", ok"},
                          {"K_JA", "林檎、表"},
                          {"K_SAME", "同じ"},
                          {"K_NEW", "新しい,\"行\""}};
        Window w;
        w.DropStr(QStringLiteral("old.str"), old);
        w.DropStr(QStringLiteral("new.str"), now);
        // Two clicks on the ID column give descending order; the two --sort id below do the same
        // for velbrook-cli.
        w.window->LstViewColumnClick(2);
        w.window->LstViewColumnClick(2);
        QComboBox* states = w.Find<QComboBox>("CmbState");
        states->setCurrentIndex(states->findText(QStringLiteral("更新")));
        QCOMPARE(w.Find<QTableView>("LstView")->model()->rowCount(), 3);
        w.dialogs.Forget();

        const QString out = w.dir.filePath(QStringLiteral("shown.csv"));
        ExportAs(w, out);

        QCOMPARE(w.dialogs.events, QStringList({"save prompt", "beep", "確認:書込：3"}));
        const std::string all =
            Cli(w.dir.path(), {"merge", "old.str", "new.str", "--sort", "id", "--sort", "id", "--csv", "-"});
        // velbrook-cli is not asked to filter, so its output is cut down here to what the window
        // shows.
        const std::string expected = CsvRowsInState(all, Sj("更新"));
        // Fixes the bytes themselves, as comparing two programs alone would only show that they
        // agree. The numbers 4, 3, 1 belong to the rows, not to their positions: among the old IDs
        // in ascending order K_COMMA is 1, K_GONE 2, K_JA 3 and K_QUOTE 4. A comma or quote puts a
        // field in quotes, with inner quotes doubled; the 、 of 林檎、表 does not.
        QCOMPARE(expected, Sj("#,状態,識別,現テキスト,前テキスト\r\n"
                              "4,更新,K_QUOTE,\"say \"\"bye\"\", ok\",\"say \"\"hi\"\"\"\r\n"
                              "3,更新,K_JA,林檎、表,りんご\r\n"
                              "1,更新,K_COMMA,\"a,b,c\",\"a,b\"\r\n"));
        QCOMPARE(uitest::ReadFile(out), expected);

        // Every row once the filter is off: the whole of what velbrook-cli writes.
        states->setCurrentIndex(0);
        ExportAs(w, out);
        QCOMPARE(uitest::ReadFile(out), all);
        QCOMPARE(w.dialogs.events.back(), QStringLiteral("確認:書込：6"));
    }

    void the_csv_prompt_offers_a_csv_beside_the_last_file_and_cancel_does_nothing() {
        Window w;
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        w.dialogs.Forget();
        const QStringList before = QDir(w.dir.path()).entryList(QDir::Files);
        w.Find<QAction>("CSV1")->trigger();
        QCOMPARE(w.dialogs.events, QStringList({"save prompt"}));
        QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files), before);
        QVERIFY(w.Find<QProgressBar>("PrgBar")->isHidden());
        const ui::SaveRequest& asked = w.dialogs.saveRequests.front();
        QCOMPARE(asked.title, QStringLiteral("書き出すファイルの指定"));
        QCOMPARE(asked.filters, QStringList({"CSVファイル（Shift_JIS）(*.csv)", "CSVファイル（UTF-8）(*.csv)",
                                             "全てのファイル(*.*)"}));
        QCOMPARE(asked.defaultSuffix, QStringLiteral("csv"));
        // v1.str was only dropped, never saved; the prompt puts its base name with .csv in the
        // same folder.
        QCOMPARE(asked.fileName, w.dir.filePath("v1.csv"));
        QCOMPARE(asked.filterIndex, 0);
        QVERIFY(asked.confirmOverwrite);

        // Next time: the file chosen last, and the STR save keeps its own name.
        const QString chosen = w.dir.filePath("table.txt");
        // One answer for two calls: the first export writes table.txt, the second prompt is
        // cancelled and shows only what it offers. The name keeps its .txt and the type stays 2.
        w.dialogs.saveAnswers.push_back(ui::SaveAnswer{chosen, 2});
        w.window->CSV1Click();
        w.window->CSV1Click();
        QCOMPARE(w.dialogs.saveRequests.back().fileName, chosen);
        QCOMPARE(w.dialogs.saveRequests.back().filterIndex, 2);
        // The export keeps a name of its own: the STR save name is still empty, though a CSV was
        // written.
        QCOMPARE(w.window->SaveFileName(), QString());
    }

    void a_csv_that_cannot_be_written_keeps_the_former_file() {
        Window w;
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        const QString out = uitest::WriteFile(w.dir.filePath(QStringLiteral("out.csv")), "former content");
        w.dialogs.Forget();

        // The export has to run inside the callback, as the path is unwritable only for that time.
        uitest::WhileUnwritable(out, [&] { ExportAs(w, out); });

        QCOMPARE(uitest::ReadFile(out), std::string("former content"));
        QCOMPARE(w.dialogs.events.size(), 2);
        QCOMPARE(w.dialogs.messages.back().kind, ui::MessageKind::Error);
#ifndef Q_OS_WIN
        QCOMPARE(w.dialogs.messages.back().text, QStringLiteral("I/O エラー (%1)").arg(EFBIG));
#endif
        QVERIFY(w.Find<QProgressBar>("PrgBar")->isHidden());
        QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.csv", "v1.str"}));
        QCOMPARE(w.Ids(), QStringList({"IDS_A", "IDS_B", "IDS_C"}));
    }

#ifndef Q_OS_WIN
    // Save, the CSV export and the carry's save onto a named pipe that nobody reads: the error box at once, instead
    // of a window that waits for ever; the pipe stays a pipe, the table as it was. A pipe with a reader is written.
    void a_save_onto_a_named_pipe_without_a_reader_fails_at_once_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("save") << QStringLiteral("BtnSave");
        QTest::newRow("csv export") << QStringLiteral("CSV1");
        QTest::newRow("carry") << QStringLiteral("Carry");
    }

    void a_save_onto_a_named_pipe_without_a_reader_fails_at_once() {
        QFETCH(QString, command);
        Window w;
        w.DropStr(QStringLiteral("v1.str"), kFirst);
        const auto before = Snapshot(*w.window);
        const QString pipe = w.dir.filePath(QStringLiteral("pipe.str"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Runs one command from an empty record. Carry asks three times, for two files to open and
        // one to save, so its two open answers are queued as well; the other commands use the save
        // answer alone.
        auto run = [&] {
            w.dialogs.Forget();
            if (command == QLatin1String("Carry")) {
                // The translation and its original.
                w.dialogs.openAnswers.push_back(ui::OpenAnswer{w.dir.filePath(QStringLiteral("v1.str")), 0});
                w.dialogs.openAnswers.push_back(ui::OpenAnswer{w.dir.filePath(QStringLiteral("v1.str")), 0});
            }
            w.dialogs.saveAnswers.push_back(ui::SaveAnswer{pipe, 0});
            if (command == QLatin1String("BtnSave"))
                w.Find<QPushButton>("BtnSave")->click();
            else
                w.Find<QAction>(qPrintable(command))->trigger();
        };

        run();
        QCOMPARE(w.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(w.dialogs.messages.back().kind, ui::MessageKind::Error);
        // Opening a pipe for writing without waiting gives ENXIO while no reader has it open; a
        // plain open would block instead, and the test with it.
        QCOMPARE(w.dialogs.messages.back().text, QStringLiteral("I/O エラー (%1)").arg(ENXIO));
        QCOMPARE(Snapshot(*w.window), before);
        QVERIFY(w.Find<QProgressBar>("PrgBar")->isHidden());
        QVERIFY(QFileInfo(pipe).isFile() == false && QFileInfo::exists(pipe));

        // Opened without waiting, so that a writer finds it; read once the command has written.
        const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        run();
        std::string written;
        char buffer[4096];
        // The command has closed its end by now, so read gives what the pipe holds and then 0. The
        // output is small enough to lie in the pipe until here; nothing reads it while the command
        // runs.
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            written.append(buffer, static_cast<std::size_t>(n));
        ::close(reader);
        QCOMPARE(w.dialogs.messages.back().kind, ui::MessageKind::Confirmation);
        // For the CSV the header line is enough to show that data went through; the STR commands
        // are compared whole.
        if (command == QLatin1String("CSV1"))
            QCOMPARE(written.substr(0, written.find("\r\n")), Sj("#,状態,識別,現テキスト,前テキスト"));
        else // every row 追加: the carry writes the table's texts, as Save does
            QCOMPARE(written, StrBytes(kFirst));
    }
#endif
};

QTEST_MAIN(uMainFilesTest)
#include "uMainFiles_test.moc"
