#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

// The few file-system calls whose form differs between the systems. File names are UTF-8 inside the program;
// on Windows they reach the system as UTF-16, so that names outside the ANSI code page work too.
namespace strio::native {

// The error of the C library's file call that just failed: errno; on Windows the system's own error code
// (2, 3, 5, 32, 112 ...), which the C library keeps beside errno.
int LastError();

// stat() of a named file; false and LastError() when it fails. On Windows only st_mode and st_size are set.
bool Stat(const std::string& path, struct stat& st);

// Whether an existing file may be written; false and LastError() when not.
bool MayWrite(const std::string& path);
int Remove(const std::string& path);

// One folder or file name's bytes in UTF-8 as the window shows it: UTF-8 as it is; on Linux, where a name is bytes
// (a Shift_JIS name unpacked from a Japanese zip), one that is no UTF-8 read as Shift_JIS where it is valid
// Shift_JIS, otherwise with U+FFFD for each byte sequence that is no UTF-8 character.
std::string ShownName(std::string_view bytes);
// The last name of `path`, a file name as the program holds it, so: for the files that name a file to other tools
// (a PO header, XLIFF's original), which must be UTF-8 on every system. On Windows it is taken from the wide name.
std::string ShownFileName(const std::string& path);

#ifdef _WIN32
// Opens for reading with read sharing only: others may read the file meanwhile, not write it.
int OpenForReading(const std::string& path);
// Opens an existing file for writing and cuts it to length 0.
int OpenInPlace(const std::string& path);
// Creates a new file for writing; fails with errno EEXIST when the name is taken.
int CreateExclusive(const std::string& path);
// Writes up to `size` bytes with WriteFile; the count written, or -1 and LastError(). A full disk fails with 112
// once nothing more fits (the C library's write() reports a short write as an error without a code).
long Write(int fd, const char* bytes, unsigned size);
// Replaces `target` by `from`, written through to the disk.
bool Replace(const std::string& from, const std::string& target);

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
#endif

} // namespace strio::native
