#pragma once

#include <QString>
#include <QStringList>

#include <string>

class QUrl;

// File names in the window. On Windows a name is UTF-16, and a QString holds it as it is. On Linux a name is bytes,
// mostly UTF-8; a name that is not (a Shift_JIS name unpacked from a Japanese zip) still has to reach the file
// functions byte for byte. Such a name travels in a QString with each byte that is no part of a UTF-8 character
// carried as the lone surrogate U+DC80 + (byte - 0x80), which no decoded character can be, and PathBytes() gives
// the byte back. Qt's own file functions and dialogs do not know this: they see such a name as it is spelled.
namespace ui {

// A file name as the core takes it: the system's bytes on Linux; UTF-8 on Windows, where the core hands names to
// the system as UTF-16, so that names outside the ANSI code page work too.
std::string PathBytes(const QString& path);

// A file name back from such bytes. On Windows a name that is no UTF-8 is read in the ANSI code page, as settings
// files of older versions hold it.
QString PathFromBytes(const std::string& bytes);

// The file of a local file URL (of a drop), its name's bytes taken from the URL's percent-encoding.
QString PathFromUrl(const QUrl& url);

// `path` made absolute against the current folder and cleaned of "." and ".."; no link is followed.
QString AbsolutePath(const QString& path);

// A name as a user reads it (in a box, a title): on Linux each folder or file name that is no UTF-8 is read as
// Shift_JIS where it is valid Shift_JIS, otherwise as UTF-8 with U+FFFD for what is not; native separators on
// Windows.
QString ShownPath(const QString& path);

// The program's arguments, argv[0] included, as names: argv's bytes on Linux; on Windows the words of the UTF-16
// command line (argv holds them in the ANSI code page only).
QStringList ProgramWords(int argc, char** argv);

} // namespace ui
