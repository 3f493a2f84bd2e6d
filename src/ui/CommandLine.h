#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace ui {

// What the window program is asked for on its command line: `velbrook [--translation TR [--original ORIG]]
// [FILE]...`.
struct CommandLine {
    enum class Action { Window, Help, Version, Usage };
    Action action = Action::Window;
    QStringList files;   // to merge in this order, as absolute paths
    QString error;       // for Usage: what is wrong
    QString translation; // to open once the files are merged, absolute; empty: none
    QString original;    // what it was made from, absolute; empty: the one the carry offers
};

// Reads the arguments after the program's name. --help (-h) wins over everything, then --version; "--" ends the
// options; any other argument that begins with "-" is a usage error, so Qt's own options (-platform, -style...) must
// have been taken out first (ProgramArguments::Ours()). Only --help and --version are sure before that.
CommandLine ParseCommandLine(const QStringList& args);

// The arguments main() gets, split for QApplication: the program's name and the words before the first "--" go to
// Qt, which takes its own options (-style NAME, -reverse, ...) out of them; "--" and what follows it are kept from
// Qt, so that they reach neither Qt's options nor ours. Words are names as NativePath.h makes them.
class ProgramArguments {
public:
    ProgramArguments(int argc, char** argv);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    // For QApplication, which takes words out of them; both must live as long as it does.
    int& QtArgc() noexcept { return qtArgc_; }
    char** QtArgv() noexcept { return qtArgv_.data(); }

    // Every word after the program's name.
    QStringList All() const;
    // For ParseCommandLine() once QApplication is made: the words before "--" that Qt has left, then "--" and
    // every word after it.
    QStringList Ours() const;

private:
    std::vector<char*> argv_;
    QStringList words_; // words_[i] is argv_[i]
    int end_;           // the index of the first "--", or argc
    std::vector<char*> qtArgv_;
    int qtArgc_;
};

// Each ends with a line break.
QString HelpText();
QString VersionText();
QString UsageText(const QString& error);

} // namespace ui
