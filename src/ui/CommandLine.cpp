/*
 * Turns the program's arguments into a CommandLine and builds the help, version and usage texts.
 * ProgramArguments splits the words at the first "--" and sets aside an array for Qt with those
 * before it; once Qt has taken its options, Ours gives the words it left and everything from "--"
 * on. ParseCommandLine goes through a list of such words once and keeps the first error it meets.
 */
#include "CommandLine.h"

#include "Guide.h"
#include "NativePath.h"

#include <cstring>

namespace ui {

namespace {

constexpr char kUsage[] = "usage: velbrook [--translation TR [--original ORIG]] [FILE]... | --help | --version\n";

constexpr char kHelp[] = R"(usage: velbrook [FILE]...
       velbrook --translation TR [--original ORIG] FILE...
       velbrook --help | --version

Opens the window that merges STR string tables (Shift_JIS/CP932 text files of ID and text entries) one version
after another, and merges each FILE into its table in the order given, as a drop of that one file on the window
does: each merge ends with its summary box, and a FILE that is not an STR file or cannot be read gets its message
box while the files after it are still merged.

With --translation, the translation TR then opens beside the table, as 翻訳を開く does: carried onto the newest
FILE from ORIG, the version it was made from (without --original, the FILE merged before the newest one, or the
newest itself where only one is given: a translation of that version, to edit).

  --translation TR   open the translation TR once the FILEs are merged
  --original ORIG    the original TR was made from
  -h, --help         print this text and exit
  --version          print the version and exit
  --                 what follows is a FILE, also when it begins with "-"

Qt's own options (-platform NAME, -style NAME, ...) are taken as well, before "--". velbrook-cli does the same
merges in a terminal: velbrook-cli --help.
)";

} // namespace

// Help before "--" wins as soon as it is met, even over an earlier error. A version request is
// only noted and wins once the words are read. An error comes after both and clears the paths, so
// a Usage result carries none.
CommandLine ParseCommandLine(const QStringList& args) {
    CommandLine line;
    bool optionsEnded = false;
    bool version = false;
    QString* value = nullptr; // the option whose value comes next
    QString valueOf;
    const auto fail = [&line](const QString& error) {
        if (line.error.isEmpty())
            line.error = error;
    };
    for (const QString& a : args) {
        // Tested before a pending value, so "--translation --help" gives the help instead of
        // opening a file named "--help".
        if (!optionsEnded && (a == QLatin1String("--help") || a == QLatin1String("-h")))
            return {CommandLine::Action::Help, {}, {}, {}, {}};
        // Apart from help, the word after an option is its value whatever it looks like: in
        // "--original -- a.str" the "--" is taken as the file, and options may still follow.
        if (value) {
            if (a.isEmpty())
                fail(QStringLiteral("option '%1' needs a file").arg(valueOf));
            else
                *value = AbsolutePath(a);
            value = nullptr;
            continue;
        }
        if (!optionsEnded && (a == QLatin1String("--translation") || a == QLatin1String("--original"))) {
            value = a == QLatin1String("--translation") ? &line.translation : &line.original;
            valueOf = a;
            continue;
        }
        if (!optionsEnded &&
            (a.startsWith(QLatin1String("--translation=")) || a.startsWith(QLatin1String("--original=")))) {
            // Splits at the first equals sign, so the file name may hold others:
            // "--original=a=b.str" gives "a=b.str".
            const qsizetype equals = a.indexOf(QLatin1Char('='));
            const QString file = a.mid(equals + 1);
            if (file.isEmpty())
                fail(QStringLiteral("option '%1' needs a file").arg(a.left(equals)));
            else
                (a.startsWith(QLatin1String("--translation=")) ? line.translation : line.original) = AbsolutePath(file);
            continue;
        }
        if (optionsEnded || a == QLatin1String("-") || !a.startsWith(QLatin1Char('-'))) {
            if (!a.isEmpty())
                line.files.append(AbsolutePath(a));
        } else if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("--version")) {
            version = true;
        } else if (line.error.isEmpty()) {
            line.error = QStringLiteral("unknown option '%1'").arg(a);
        }
    }
    if (version)
        return {CommandLine::Action::Version, {}, {}, {}, {}};
    // Still set only where the last word was an option waiting for its file.
    if (value)
        fail(QStringLiteral("option '%1' needs a file").arg(valueOf));
    else if (!line.original.isEmpty() && line.translation.isEmpty())
        fail(QStringLiteral("--original needs --translation"));
    else if (!line.translation.isEmpty() && line.files.isEmpty())
        fail(QStringLiteral("--translation needs a FILE to open it over"));
    if (!line.error.isEmpty()) {
        line.action = CommandLine::Action::Usage;
        line.files.clear();
        line.translation.clear();
        line.original.clear();
    }
    return line;
}

ProgramArguments::ProgramArguments(int argc, char** argv)
    : argv_(argv, argv + argc), words_(ProgramWords(argc, argv)), end_(argc) {
    // Stops at the first "--". Without one, end_ stays argc and Qt's array gets all the words.
    for (int i = 1; i < argc && end_ == argc; ++i)
        if (std::strcmp(argv[i], "--") == 0)
            end_ = i;
    qtArgv_.assign(argv, argv + end_);
    // An argv array ends in a null pointer that its count leaves out, hence qtArgc_ is end_ and
    // not the vector's size.
    qtArgv_.push_back(nullptr);
    qtArgc_ = end_;
}

QStringList ProgramArguments::All() const {
    return words_.mid(1);
}

// Call it after Qt has processed its array and count; before that, Qt's own options are still
// there and are returned too.
QStringList ProgramArguments::Ours() const {
    QStringList ours;
    // Qt moves the words it leaves to the front of its array: known by their address.
    const auto qtLeft = [this](const char* word) {
        // Compares pointers, not characters, since a word Qt took and a file may read the same.
        // The caller's index then picks the text from words_, which must match argv_ position by
        // position.
        for (int i = 1; i < qtArgc_; ++i)
            if (qtArgv_[static_cast<std::size_t>(i)] == word)
                return true;
        return false;
    };
    for (int i = 1; i < end_; ++i)
        if (qtLeft(argv_[static_cast<std::size_t>(i)]))
            ours.append(words_.at(i));
    // Includes the "--" itself, so that ParseCommandLine sees where the options end.
    ours += words_.mid(end_);
    return ours;
}

QString HelpText() {
    return QString::fromUtf8(kHelp) + QLatin1Char('\n') + guide::HelpLines();
}

QString VersionText() {
    // VELBROOK_VERSION has to be a string literal, as it is joined to its neighbours at compile
    // time.
    return QStringLiteral("velbrook " VELBROOK_VERSION "\n");
}

QString UsageText(const QString& error) {
    return QStringLiteral("velbrook: ") + error + QLatin1Char('\n') + QString::fromUtf8(kUsage);
}

} // namespace ui
