/*
 * Scans an STR file for StringInfo, ID and Value lines in direct succession and keeps the number
 * of each complete entry's ID line.
 */
#include "EntryLines.h"

#include "TextReader.h"
#include "uSubProc.h"

namespace translation {

std::vector<long long> ReadEntryLines(strio::TextReader& reader) {
    using strio::Case;
    // The reader's own steps (uTarvStrIo.cpp): a line that breaks an entry is consumed with it.
    std::vector<long long> lines;
    while (!reader.Eof()) {
        if (!strio::EqualsKeyword(strio::Trim(reader.ReadLine()), "StringInfo", Case::Sensitive))
            continue;
        const long long idLine = reader.LineNumber();
        // A mismatched line is not looked at again: of two StringInfo lines in a row, the second
        // is used up here, so the entry it opens is not listed.
        if (!strio::BeginsWithKeyword(strio::Trim(reader.ReadLine()), "ID ", Case::Sensitive))
            continue;
        if (!strio::BeginsWithKeyword(strio::Trim(reader.ReadLine()), "Value ", Case::Sensitive))
            continue;
        lines.push_back(idLine);
    }
    return lines;
}

std::vector<long long> ReadEntryLines(const std::string& fileName) {
    strio::TextReader reader(fileName);
    return ReadEntryLines(reader);
}

} // namespace translation
