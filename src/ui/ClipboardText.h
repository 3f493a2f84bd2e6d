#pragma once

#include "ComparisonTable.h"

#include <cstddef>
#include <string>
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
// STR layout is byte for byte what the Save command writes.
std::string BuildClipboardText(const table::ComparisonTable& rows, const std::vector<RowRange>& ranges,
                               CopyLayout layout);

} // namespace ui
