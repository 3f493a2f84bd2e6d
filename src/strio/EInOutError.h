#pragma once

#include <stdexcept>
#include <string>

namespace strio {

// The failure of opening, reading, writing or closing a file: a code in the program's own numbering
// (2 file not found, 3 path not found, 4 too many open files, 5 access denied, 112 disk full, ...) and the
// message chosen by that code. what() is UTF-8.
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(int code);
    EInOutError(int code, const std::string& message);

    int ErrorCode() const noexcept { return code_; }

private:
    int code_;
};

// The message that belongs to an I/O error code.
std::string IoErrorMessage(int code);

// Maps the system's error number (native::LastError(): errno, on Windows the system's error code) to the
// program's code. `path` is the file the operation was about: on Linux a missing file is code 2 when its folder
// exists and 3 when the folder is missing too; Windows tells the two apart itself.
int IoErrorCodeFromErrno(int err, const std::string& path);

[[noreturn]] void ThrowIoErrorFromErrno(int err, const std::string& path);

} // namespace strio
