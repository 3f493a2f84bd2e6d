/*
 * Wraps the file calls that differ between Windows and POSIX systems, and turns file names into
 * text fit for display. On Windows a UTF-8 path is widened just before the system call, and a
 * failure leaves its code in _doserrno or errno, where LastError() picks it up. The caller must
 * therefore ask LastError() before making another file call. Elsewhere the wrappers pass the bytes
 * of the path straight on, and errno alone carries the error.
 */
#include "NativeFile.h"

#include "AnsiCodePage.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unicode/utf8.h>

#ifdef _WIN32
#include <filesystem>
#include <io.h>
#include <share.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace strio::native {

#ifdef _WIN32

std::wstring Wide(std::string_view utf8) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    // Otherwise the first call only counts the UTF-16 units and the second one fills the string.
    if (utf8.empty())
        return {};
    int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty())
        return {};
    int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

int LastError() {
    // errno is consulted only when no system code is noted. The cases below translate it because
    // the two numberings differ: EACCES is 13, ERROR_ACCESS_DENIED is 5.
    if (_doserrno != 0)
        return static_cast<int>(_doserrno);
    // A failure that the C library found itself, without asking the system.
    switch (errno) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case EMFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
        return ERROR_DISK_FULL;
    default:
        return errno;
    }
}

namespace {

// Each call starts with no system error noted, so that LastError() never reports an older one.
int Open(const std::string& path, int flags, int share, int mode = 0) {
    _doserrno = 0;
    // _O_BINARY keeps line ends from being translated, and _O_NOINHERIT keeps child processes from
    // inheriting the descriptor.
    return ::_wsopen(Wide(path).c_str(), flags | _O_BINARY | _O_NOINHERIT, share, mode);
}

} // namespace

bool Stat(const std::string& path, struct stat& st) {
    _doserrno = 0;
    struct _stat64 w {};
    if (::_wstat64(Wide(path).c_str(), &w) != 0)
        return false;
    st = {};
    st.st_mode = w.st_mode;
    st.st_size = static_cast<decltype(st.st_size)>(w.st_size);
    return true;
}

int OpenForReading(const std::string& path) {
    return Open(path, _O_RDONLY, _SH_DENYWR);
}

int OpenInPlace(const std::string& path) {
    return Open(path, _O_WRONLY | _O_TRUNC, _SH_DENYWR);
}

int CreateExclusive(const std::string& path) {
    // _O_EXCL makes a taken name fail instead of opening that file; MakeTemporary in
    // ReplacingFile.cpp relies on this to go on to its next name.
    return Open(path, _O_WRONLY | _O_CREAT | _O_EXCL, _SH_DENYWR, _S_IREAD | _S_IWRITE);
}

bool MayWrite(const std::string& path) {
    // The read-only attribute; the access rights show when the file is opened.
    _doserrno = 0;
    DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // GetFileAttributesW is no C library call and leaves _doserrno alone, so its error is
        // copied there for LastError().
        _doserrno = ::GetLastError();
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        _doserrno = ERROR_ACCESS_DENIED;
        return false;
    }
    return true;
}

int Remove(const std::string& path) {
    _doserrno = 0;
    return ::_wunlink(Wide(path).c_str());
}

long Write(int fd, const char* bytes, unsigned size) {
    DWORD written = 0;
    // A write that stores only some of the bytes is a success with a smaller count. The caller has
    // to come back with the rest, and that call then reports the full disk.
    if (!::WriteFile(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), bytes, size, &written, nullptr))
        _doserrno = ::GetLastError();
    else if (written == 0 && size > 0)
        _doserrno = ERROR_DISK_FULL; // nothing more fits
    else
        return static_cast<long>(written);
    // ReplacingFile::Write repeats a failed write while errno is EINTR, so a stale value must not
    // remain here.
    errno = EIO;
    return -1;
}

bool Replace(const std::string& from, const std::string& target) {
    if (::MoveFileExW(Wide(from).c_str(), Wide(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    _doserrno = ::GetLastError();
    return false;
}

#else

int LastError() {
    return errno;
}

bool Stat(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0;
}

bool MayWrite(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

int Remove(const std::string& path) {
    return ::unlink(path.c_str());
}

#endif

std::string ShownName(std::string_view bytes) {
    std::size_t bad = ansi::FirstInvalidUtf8(bytes);
    if (bad == std::string_view::npos)
        return std::string(bytes);
    // UTF-8 is tried before this, so a name valid in both encodings is shown as UTF-8.
    if (ansi::IsValid(bytes))
        return ansi::ToUtf8(bytes);
    std::string shown;
    // bad counts from the start of the shortened view. With the bytes 61 81 20 62, which are
    // neither UTF-8 nor CP932, bad is 1: "a" and U+FFFD are appended, two bytes are dropped, and
    // the remaining " b" is valid and is appended after the loop.
    while (bad != std::string_view::npos) {
        shown.append(bytes.substr(0, bad));
        shown += "\uFFFD";
        // The byte sequence that stops the decoding: its lead byte and the bytes that could have followed it.
        auto i = static_cast<std::int32_t>(bad);
        UChar32 c = 0;
        // Only the new position in i is wanted, not the character in c. U8_NEXT moves on by at
        // least one byte, so the loop ends.
        U8_NEXT(bytes.data(), i, static_cast<std::int32_t>(bytes.size()), c);
        bytes.remove_prefix(static_cast<std::size_t>(i));
        bad = ansi::FirstInvalidUtf8(bytes);
    }
    return shown.append(bytes);
}

std::string ShownFileName(const std::string& path) {
#ifdef _WIN32
    return Utf8(std::filesystem::path(Wide(path)).filename().wstring());
#else
    // A path without a slash is a name as a whole; one that ends in a slash gives an empty name.
    const std::size_t slash = path.rfind('/');
    return ShownName(slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1));
#endif
}

} // namespace strio::native
