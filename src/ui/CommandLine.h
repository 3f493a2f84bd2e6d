#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// What the window program is asked for on its command line: `velbrook [FILE]...`.
struct CommandLine {
    enum class Action { Window, Help, Version, Usage };
    Action action = Action::Window;
    QStringList files; // to merge in this order, as absolute paths
    QString error;     // for Usage: what is wrong
};

// Reads the arguments after the program's name. --help (-h) wins over everything, then --version; "--" ends the
// options; any other argument that begins with "-" is a usage error, so Qt's own options (-platform, -style...) must
// have been taken out first. Only --help and --version are sure before that.
CommandLine ParseCommandLine(const QStringList& args);

// Each ends with a line break.
QString HelpText();
QString VersionText();
QString UsageText(const QString& error);

} // namespace ui
