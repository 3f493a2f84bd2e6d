#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Which characters of a row's previous and current text differ, so that the window can mark them. The texts are
// compared as characters of the code page, decoded to Unicode, never as bytes.
namespace table {

struct DiffMarks {
    // Runs as (start, length) in UTF-16 code units of the decoded text, ascending, neither empty nor touching.
    std::vector<std::pair<int, int>> Current;  // characters the current text added or put in place of others
    std::vector<std::pair<int, int>> Previous; // characters the previous text lost or had replaced

    bool operator==(const DiffMarks&) const = default;
};

// `previous` and `current` are bytes of the code page; the runs refer to what strio::ansi::ToUtf16 makes of them.
// Costs stay bounded: where the changed middle of two long texts would take the diff too long, the whole middle
// between their common start and common end is marked on both sides.
DiffMarks DiffTexts(std::string_view previous, std::string_view current);

// The same for texts already decoded.
DiffMarks DiffUtf16(std::u16string_view previous, std::u16string_view current);

} // namespace table
