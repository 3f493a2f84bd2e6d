#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace strio {

// Reads the lines of a text file, or of bytes in memory, in one sequential pass through a small buffer.
//   LF and CR LF end a line; a CR not followed by LF is dropped.
//   0x1A ends the line before it; the rest of that physical line is passed over, up to and including its line
//   break, stopping early before a further 0x1A and at the end of the data.
//   The end of the data ends the last line; reading past the end gives an empty line.
// Eof() is true when no byte is left or when the next byte is 0x1A.
class TextReader {
public:
    // Reads from memory; the bytes must outlive the reader.
    explicit TextReader(std::string_view bytes);
    // Opens a file for reading; throws EInOutError when it cannot be opened. A named pipe, a device or a
    // socket is not opened: the reader gives no bytes and IsSpecialFile() is true.
    explicit TextReader(const std::string& path);
    // Reads the bytes from offset `from` up to offset `to` (to the end where `to` is negative) of the file or the
    // bytes that `whole` reads, for reading parts of one file at once; `whole` must outlive this reader.
    TextReader(const TextReader& whole, long long from, long long to);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // Throws EInOutError when the file cannot be read.
    bool Eof();
    // True when no byte at all is left (a 0x1A still to come counts as a byte).
    bool AtEndOfData() { return !Fill(); }
    void ReadLine(std::string& line);
    // The next line, valid until the next call on the reader. Most lines are handed out straight from the
    // buffer, without a copy.
    std::string_view ReadLine();

    // 1-based number of the physical line that the next ReadLine starts on.
    long long LineNumber() const noexcept { return lineNumber_; }
    // True when the last line read was cut by 0x1A.
    bool LastLineCut() const noexcept { return lastLineCut_; }
    // True for a file that is neither a regular file nor a folder.
    bool IsSpecialFile() const noexcept { return special_; }
    // The size of the file or of the bytes, when known; -1 otherwise.
    long long Size() const noexcept { return size_; }
    // Reads and counts every byte that is left, for a report of what the reading never looked at.
    long long CountRest();
    // Appends every byte that is left, as it stands (no line is read, 0x1A is a byte like any other), for files
    // that are not STR text.
    void ReadRest(std::string& out);
    // Reads no byte from offset `to` on: the data ends there. Set before the reading passes `to`.
    void StopAt(long long to) noexcept;
    // The offset in the file of the next byte to be read.
    long long Offset() const noexcept { return position_ - (end_ - cur_); }
    // True once a 0x1A has been met: it ended a line or the data.
    bool MetEndOfFileMark() const noexcept { return metMark_; }

private:
    bool Fill();
    void SkipRestOfLine();

    int fd_ = -1;
    bool inMemory_ = false;
    std::string_view memory_; // all the bytes of a reader of memory
    bool ownsFd_ = true;
    bool positioned_ = false; // reads at position_, leaving the open file's own position alone
    long long position_ = 0;  // offset in the file of the byte after the buffer's
    long long stop_ = -1;
    bool metMark_ = false;
    std::string path_;
    std::unique_ptr<char[]> buffer_;
    std::string line_;
    const char* cur_ = nullptr;
    const char* end_ = nullptr;
    long long lineNumber_ = 1;
    bool lastLineCut_ = false;
    long long size_ = -1;
    bool special_ = false;
};

} // namespace strio
