#pragma once

#include <string>
#include <vector>

namespace strio {
class TextReader;
}

// Where each entry of an STR file stands, for findings that name a line: the line of its ID, as the reader's own
// findings do.
namespace translation {

// The 1-based line of the ID line of each entry that the reader reads from the file, in file order: a StringInfo
// line followed directly by an ID and a Value line. Throws EInOutError when the file cannot be read.
std::vector<long long> ReadEntryLines(const std::string& fileName);
std::vector<long long> ReadEntryLines(strio::TextReader& reader);

} // namespace translation
