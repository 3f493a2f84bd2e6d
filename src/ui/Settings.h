#pragma once

#include <QString>

#include <string>

// The settings file velbrook.ini: the one value "LastFile" of the section "DirSec", the name of the last save
// file, kept from one run to the next.
namespace ui::settings {

// velbrook.ini beside the executable; in the per-user configuration folder instead (%APPDATA%\velbrook on
// Windows) only when the executable's folder cannot be written at all (a program installed under /usr or in
// Program Files).
QString FilePath();
QString FilePath(const QString& executableFolder, const QString& perUserFolder);

// The stored save file name, as bytes of the path; empty when the file, the section or the key is missing or
// the file cannot be read.
std::string ReadLastFile(const QString& iniPath);

// Stores the save file name and keeps every other byte of the file. A name that holds CR or LF is not stored:
// the file stays as it is. The file is replaced only once it is
// completely written. Throws strio::EInOutError "<path> に書き込めません" when it cannot be written.
void WriteLastFile(const QString& iniPath, const std::string& value);

} // namespace ui::settings
