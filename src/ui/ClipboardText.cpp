/*
 * Turns ranges of rows into the text of a copy command. The counting and writing functions take
 * each range as it stands, so ranges must pass through NormalizeRanges first, or a row in two of
 * them is counted and written twice. ClipboardTextCapacity estimates the size of what
 * BuildClipboardText writes, so a change to a layout concerns both.
 */
#include "ClipboardText.h"

#include "uTarvStrIo.h"

#include <algorithm>

namespace ui {

std::vector<RowRange> NormalizeRanges(std::vector<RowRange> ranges) {
    std::sort(ranges.begin(), ranges.end(), [](const RowRange& a, const RowRange& b) { return a.first < b.first; });
    std::vector<RowRange> joined;
    joined.reserve(ranges.size());
    for (const RowRange& r : ranges) {
        // The + 1 joins ranges that touch: 2 to 4 and 5 to 7 become 2 to 7. The max below keeps
        // the longer end where one range lies inside another, as with 2 to 9 and 3 to 5.
        if (!joined.empty() && r.first <= joined.back().last + 1)
            joined.back().last = std::max(joined.back().last, r.last);
        else
            joined.push_back(r);
    }
    return joined;
}

std::size_t CountRows(const std::vector<RowRange>& ranges) noexcept {
    std::size_t n = 0;
    // Both ends are inclusive: 3 to 5 is three rows.
    for (const RowRange& r : ranges)
        n += r.last - r.first + 1;
    return n;
}

std::size_t ClipboardTextCapacity(const table::ComparisonTable& rows, const std::vector<RowRange>& ranges,
                                  CopyLayout layout) {
    constexpr std::size_t kStrLines = 48; // "StringInfo", the keywords, quotes and line ends of one entry
    std::size_t bytes = layout == CopyLayout::Str ? 32 : 0;
    for (const RowRange& r : ranges) {
        for (std::size_t i = r.first; i <= r.last; ++i) {
            const table::Row& row = rows.at(i);
            switch (layout) {
            case CopyLayout::Ids:
                bytes += row.Id.size() + 2;
                break;
            case CopyLayout::Texts:
                bytes += row.Text.size() + 2;
                break;
            case CopyLayout::Str:
                bytes += row.Id.size() + row.Text.size() + kStrLines;
                break;
            }
        }
    }
    return bytes;
}

void BuildClipboardText(const table::ComparisonTable& rows, const std::vector<RowRange>& ranges, CopyLayout layout,
                        const std::function<void(std::string_view)>& piece) {
    constexpr std::size_t kPiece = 64 * 1024;
    std::string out;
    out.reserve(kPiece + 1024);
    // The header takes the number of rows, so they are counted before the first is written.
    if (layout == CopyLayout::Str)
        strio::AppendStrHeader(out, static_cast<long long>(CountRows(ranges)));
    for (const RowRange& r : ranges) {
        for (std::size_t i = r.first; i <= r.last; ++i) {
            const table::Row& row = rows.at(i);
            switch (layout) {
            case CopyLayout::Ids:
                out.append(row.Id).append("\r\n");
                break;
            case CopyLayout::Texts:
                out.append(row.Text).append("\r\n");
                break;
            case CopyLayout::Str:
                strio::AppendStrEntry(out, row.Id, row.Text);
                break;
            }
            // Checked only after a whole row, so a piece may exceed kPiece but does not end inside
            // a row.
            if (out.size() >= kPiece) {
                piece(out);
                out.clear();
            }
        }
    }
    if (!out.empty())
        piece(out);
}

} // namespace ui
