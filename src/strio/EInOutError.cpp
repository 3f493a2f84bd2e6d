#include "EInOutError.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace strio {

std::string IoErrorMessage(int code) {
    switch (code) {
    case 2:
        return "ファイルが見つかりません";
    case 3:
        return "ファイル名の指定が間違っています";
    case 4:
        return "オープンしたファイルが多すぎます";
    case 5:
        return "ファイルへのアクセスが拒否されました";
    default:
        return "I/O エラー (" + std::to_string(code) + ")";
    }
}

EInOutError::EInOutError(int code) : std::runtime_error(IoErrorMessage(code)), code_(code) {}

EInOutError::EInOutError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

#ifdef _WIN32

// Windows' own error codes are the program's; a full disk has two of them.
int IoErrorCodeFromErrno(int err, const std::string&) {
    return err == ERROR_HANDLE_DISK_FULL ? ERROR_DISK_FULL : err;
}

void ThrowIoErrorFromErrno(int err, const std::string& path) {
    throw EInOutError(IoErrorCodeFromErrno(err, path));
}

#else

namespace {

bool FolderOfExists(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return true; // the current folder
    std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int IoErrorCodeFromErrno(int err, const std::string& path) {
    switch (err) {
    case ENOENT:
        return FolderOfExists(path) ? 2 : 3;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return 5;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return 112;
    default:
        return err;
    }
}

void ThrowIoErrorFromErrno(int err, const std::string& path) {
    int code = IoErrorCodeFromErrno(err, path);
    // An errno without a code of its own keeps its number, and with it the numbered message, even where that
    // number is also one of the named codes (EIO is 5).
    if (code == err && err != ENOENT)
        throw EInOutError(code, "I/O エラー (" + std::to_string(err) + ")");
    throw EInOutError(code);
}

#endif

} // namespace strio
