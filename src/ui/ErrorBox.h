#pragma once

#include <QString>

#include <functional>
#include <string_view>

namespace ui {

class Dialogs;

// The program's title as the error box shows it: the executable's file name without its folder, cut before its
// first ".", every character after the first in lower case.
QString ApplicationTitle(const QString& executablePath);

// The error box's text for a UTF-8 message: the message, and a "." after it when the first byte of its last
// character, in the ANSI code page, comes after "." (after letters, digits and every double-byte character, but
// not after ")" or ".").
QString ErrorBoxText(std::string_view utf8Message);

// Runs one handler of the window. A failure that leaves it (an I/O error, exhausted memory) is shown in the
// error box titled `title`, and the program goes on: nothing is thrown into Qt's event loop. With `fileName` the
// box says which file failed: "NAME: MESSAGE", the "." rule applied to the message.
void RunGuarded(Dialogs& dialogs, const QString& title, const std::function<void()>& handler,
                const QString& fileName = {}) noexcept;

} // namespace ui
