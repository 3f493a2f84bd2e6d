#include "CommandLine.h"

#include <QFileInfo>

namespace ui {

namespace {

constexpr char kUsage[] = "usage: velbrook [FILE]... | --help | --version\n";

constexpr char kHelp[] = R"(usage: velbrook [FILE]...
       velbrook --help | --version

Opens the window that merges STR string tables (Shift_JIS/CP932 text files of ID and text entries) one version
after another, and merges each FILE into its table in the order given, as a drop of that one file on the window
does: each merge ends with its summary box, and a FILE that is not an STR file or cannot be read gets its message
box while the files after it are still merged.

  -h, --help   print this text and exit
  --version    print the version and exit
  --           what follows is a FILE, also when it begins with "-"

Qt's own options (-platform NAME, -style NAME, ...) are taken as well. velbrook-cli does the same merges in a
terminal: velbrook-cli --help.
)";

} // namespace

CommandLine ParseCommandLine(const QStringList& args) {
    CommandLine line;
    bool optionsEnded = false;
    bool version = false;
    for (const QString& a : args) {
        if (!optionsEnded && (a == QLatin1String("--help") || a == QLatin1String("-h")))
            return {CommandLine::Action::Help, {}, {}};
        if (optionsEnded || a == QLatin1String("-") || !a.startsWith(QLatin1Char('-'))) {
            if (!a.isEmpty())
                line.files.append(QFileInfo(a).absoluteFilePath());
        } else if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("--version")) {
            version = true;
        } else if (line.error.isEmpty()) {
            line.error = QStringLiteral("unknown option '%1'").arg(a);
        }
    }
    if (version)
        return {CommandLine::Action::Version, {}, {}};
    if (!line.error.isEmpty()) {
        line.action = CommandLine::Action::Usage;
        line.files.clear();
    }
    return line;
}

QString HelpText() {
    return QString::fromUtf8(kHelp);
}

QString VersionText() {
    return QStringLiteral("velbrook " VELBROOK_VERSION "\n");
}

QString UsageText(const QString& error) {
    return QStringLiteral("velbrook: ") + error + QLatin1Char('\n') + QString::fromUtf8(kUsage);
}

} // namespace ui
