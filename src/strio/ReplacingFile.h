#pragma once

#include <string>
#include <string_view>

namespace strio {

// Writes a file so that a failure never destroys the file it replaces: the bytes go to a temporary file in
// the same folder, which Commit() flushes and renames over the target. Until then the target is untouched;
// a ReplacingFile destroyed before Commit() removes its temporary file.
// A symbolic link is followed to the real file; the target's permission bits are kept. A target that exists
// but is not a regular file (a device, a pipe) is written in place. Every failure is an EInOutError.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void Write(std::string_view bytes);
    void Commit();

private:
    void Fail(int err);

    std::string target_;
    std::string temp_; // empty when writing in place
    int fd_ = -1;
};

} // namespace strio
