#pragma once

#include "ByteBlocks.h"
#include "ReplacingFile.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// STR files: the format check, the reader and the writer.
namespace strio {

// One entry of an STR file. Kept as a pair, so an ID that holds "=" survives a load and a save unchanged.
struct StrEntry {
    std::string Id;
    std::string Text;

    friend bool operator==(const StrEntry&, const StrEntry&) = default;
};

// Entries in file order; duplicates are kept; only ever appended to.
using StrList = std::vector<StrEntry>;

// An entry as it stands in a packed list; valid as long as the list is.
struct StrEntryView {
    std::string_view Id;
    std::string_view Text;
};

// The same as a StrList for a loaded file, with the IDs and texts packed one after the other in large blocks
// instead of two strings of their own per entry: a million entries take little more than their bytes.
class PackedStrList {
public:
    PackedStrList() = default;
    explicit PackedStrList(const StrList& list);
    PackedStrList(PackedStrList&&) noexcept = default;
    PackedStrList& operator=(PackedStrList&&) noexcept = default;

    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    StrEntryView operator[](std::size_t i) const noexcept {
        const Entry& e = entries_[i];
        return {std::string_view(e.data, e.idSize), std::string_view(e.data + e.idSize, e.textSize)};
    }
    // Room for `count` entries in all; only a hint, skipped where the address space is tight.
    void reserve(std::size_t count) noexcept;
    void push_back(std::string_view id, std::string_view text);
    // Where entry i's place is kept, for asking the processor to fetch it ahead of reading it.
    const void* EntryAddress(std::size_t i) const noexcept { return &entries_[i]; }
    // Moves the entries of `other` behind these, in their order; `other` is left empty.
    void Append(PackedStrList&& other);
    // Frees every block.
    void clear() noexcept;

private:
    struct Entry {
        const char* data; // the ID, then the text
        std::size_t idSize;
        std::size_t textSize;
    };
    // Asks for the pages of the next entries ahead of their filling, a stretch at a time.
    void ReadyNextEntries() noexcept;

    ByteBlocks bytes_;
    std::vector<Entry> entries_;
    std::size_t ready_ = 0;          // entries_ has its pages up to here
    const Entry* readyIn_ = nullptr; // in the memory that starts here
};

class TextReader;

// True when every non-blank line of the file begins with TXT, NumStrings, ID or Value, or equals StringInfo,
// all ignoring case. A named pipe, a device or a socket is no STR file; it is never opened. Throws EInOutError
// when the file cannot be opened or read (a folder: code 5).
bool IsStrFile(const std::string& fileName);
bool IsStrText(std::string_view bytes);
bool IsStrText(TextReader& reader);

// Appends one entry to `list` for each complete StringInfo / ID / Value triple, in file order. A missing
// file, a folder or a special file is no failure: nothing happens. Throws EInOutError when an existing file cannot be
// opened or read; the entries appended before a read failure stay.
void LoadStrFile(const std::string& fileName, StrList& list);
// The same for a file that has just passed the format check: a file that went missing in between is an I/O
// error, so that an empty list never stands in for a file that could not be read.
void LoadCheckedStrFile(const std::string& fileName, StrList& list);
void LoadCheckedStrFile(const std::string& fileName, PackedStrList& list);
// The same, with the 1-based line of each entry's ID line appended to `lines`, for findings that name a line.
void LoadCheckedStrFile(const std::string& fileName, StrList& list, std::vector<long long>& lines);
// The format check and the reader in one pass over the file, for a file that is to be merged: true and the
// entries appended as LoadCheckedStrFile appends them when the file passes the check, false and `list` emptied
// when it does not. Reading stops at the first line that fails the check. Throws EInOutError when the file
// cannot be opened or read. A file of `partsFrom` bytes or more is read in two parts at once where there is a
// second core and `list` is empty, with the same result.
constexpr long long kReadInPartsFrom = 4 << 20;
constexpr long long kReadInOnePart = std::numeric_limits<long long>::max();
bool CheckAndLoadStrFile(const std::string& fileName, PackedStrList& list, long long partsFrom = kReadInPartsFrom);
// The same over bytes in memory.
bool CheckAndLoadStrText(std::string_view bytes, PackedStrList& list, long long partsFrom = kReadInPartsFrom);
void LoadStrText(std::string_view bytes, StrList& list);
void LoadStrText(TextReader& reader, StrList& list);
void LoadStrText(TextReader& reader, PackedStrList& list);
void LoadStrText(TextReader& reader, StrList& list, std::vector<long long>& lines);

// Writes `list` in the STR layout. The former file is replaced only once the new content is completely
// written: a failure leaves it whole and removes the temporary file. A pipe, a device or a descriptor's name is
// written in place (ReplacingFile.h); `noReader` says what a named pipe without a reader does. Throws EInOutError.
void SaveStrFile(const std::string& fileName, const StrList& list, NoReader noReader = NoReader::Wait);
// The same for `count` entries handed over one by one, in order, by `entry` (0 to count - 1): no list of them
// needs to be built first.
void SaveStrFile(const std::string& fileName, std::size_t count, const std::function<StrEntryView(std::size_t)>& entry,
                 NoReader noReader = NoReader::Wait);

// The STR layout's lines, each ended by CR LF, for building a file or a clipboard text.
void AppendStrHeader(std::string& out, long long count);
void AppendStrEntry(std::string& out, std::string_view id, std::string_view text);

} // namespace strio
