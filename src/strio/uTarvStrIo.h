#pragma once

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

class TextReader;

// True when every non-blank line of the file begins with TXT, NumStrings, ID or Value, or equals StringInfo,
// all ignoring case. A named pipe, a device or a socket is no STR file; it is never opened. Throws EInOutError
// when the file cannot be opened or read (a folder: code 5).
bool IsStrFile(const std::string& fileName);
bool IsStrText(std::string_view bytes);
bool IsStrText(TextReader& reader);

// Appends one entry to `list` for each complete StringInfo / ID / Value triple, in file order. A missing
// file, a folder or a special file is no failure: nothing happens. Throws EInOutError when an existing file cannot be opened
// or read; the entries appended before a read failure stay.
void LoadStrFile(const std::string& fileName, StrList& list);
// The same for a file that has just passed the format check: a file that went missing in between is an I/O
// error, so that an empty list never stands in for a file that could not be read.
void LoadCheckedStrFile(const std::string& fileName, StrList& list);
void LoadStrText(std::string_view bytes, StrList& list);
void LoadStrText(TextReader& reader, StrList& list);

// Writes `list` in the STR layout. The former file is replaced only once the new content is completely
// written: a failure leaves it whole and removes the temporary file. Throws EInOutError.
void SaveStrFile(const std::string& fileName, const StrList& list);

// The STR layout's lines, each ended by CR LF, for building a file or a clipboard text.
void AppendStrHeader(std::string& out, long long count);
void AppendStrEntry(std::string& out, std::string_view id, std::string_view text);

} // namespace strio
