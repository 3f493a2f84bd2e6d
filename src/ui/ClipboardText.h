#pragma once

#include "ComparisonTable.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// A run of rows in display order, from `first` to `last` inclusive.
struct RowRange {
    std::size_t first = 0;
    std::size_t last = 0;

    friend bool operator==(const RowRange&, const RowRange&) = default;
};

// Ranges sorted by position, with overlapping and touching ones joined.
std::vector<RowRange> NormalizeRanges(std::vector<RowRange> ranges);

std::size_t CountRows(const std::vector<RowRange>& ranges) noexcept;

enum class CopyLayout {
    Ids,   // the IDs, a line each
    Texts, // the current texts, a line each
    Str,   // whole entries in the STR layout, with its header
};

// The bytes that the copy commands put on the clipboard for the rows of `ranges` (normalized), in display
// order: every line ended by CR LF, the last one too; IDs and texts as the rows hold them. With every row, the
// STR layout is byte for byte what the Save command writes. They are handed to `piece` a few tens of kilobytes
// at a time, each piece ending with a line's CR LF, so that a caller converting them never splits a character
// and need not hold all of them at once.
void BuildClipboardText(const table::ComparisonTable& rows, const std::vector<RowRange>& ranges, CopyLayout layout,
                        const std::function<void(std::string_view)>& piece);

// A size in bytes that the text of these rows hardly ever exceeds (only texts full of double quotes do).
std::size_t ClipboardTextCapacity(const table::ComparisonTable& rows, const std::vector<RowRange>& ranges,
                                  CopyLayout layout);

} // namespace ui
