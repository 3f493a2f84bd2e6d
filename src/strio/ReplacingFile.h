#pragma once

#include <string>
#include <string_view>

namespace strio {

// What opening a named pipe that nobody reads yet does: wait for a reader, as command-line tools do, or fail at
// once, so that a window never freezes on it. The writes that follow wait for the reader all the same, so that a
// large file is never cut off half-way.
enum class NoReader { Wait, Fail };

// Writes a file so that a failure never destroys the file it replaces: the bytes go to a temporary file in
// the same folder, which Commit() flushes and renames over the target. Until then the target is untouched;
// a ReplacingFile destroyed before Commit() removes its temporary file.
// A symbolic link is followed to the real file; the target's permission bits are kept. A target that exists
// but is not a regular file (a device, a pipe, a terminal) is opened and written in place, never cut to length 0.
// A name of one of the process's own descriptors (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a link
// to one) is written through that descriptor as the shell opened it, with its mode and offset: output appended to a
// file stays appended, and what the file held stays. Every failure is an EInOutError.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& target, NoReader noReader = NoReader::Wait);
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
