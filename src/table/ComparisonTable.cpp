#include "ComparisonTable.h"

#include <cstdio>
#include <stdexcept>

namespace table {

std::string_view StateText(RowState state) noexcept {
    switch (state) {
    case RowState::Added:
        return "\x92\xC7\x89\xC1"; // 追加
    case RowState::Updated:
        return "\x8D\x58\x90\x56"; // 更新
    case RowState::Identical:
        return "\x93\xAF\x88\xEA"; // 同一
    case RowState::None:
        break;
    }
    return {};
}

std::string Caption(std::uint32_t number) {
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%4u", static_cast<unsigned>(number));
    return std::string(buf, static_cast<std::size_t>(n));
}

void ComparisonTable::Reserve(std::size_t count) {
    rows_.reserve(count);
}

Row& ComparisonTable::Append(RowState state, std::string id, std::string text, std::string prev) {
    Row& row = rows_.emplace_back();
    row.Number = static_cast<std::uint32_t>(rows_.size());
    row.State = state;
    row.Id = std::move(id);
    row.Text = std::move(text);
    row.Prev = std::move(prev);
    return row;
}

void ComparisonTable::Reorder(const std::vector<std::uint32_t>& order) {
    const std::size_t n = rows_.size();
    std::vector<bool> seen(n);
    bool permutation = order.size() == n;
    for (std::size_t i = 0; permutation && i < n; ++i) {
        permutation = order[i] < n && !seen[order[i]];
        if (permutation)
            seen[order[i]] = true;
    }
    if (!permutation)
        throw std::invalid_argument("ComparisonTable::Reorder: the order must name every row once");
    // Moves the rows along the cycles of the permutation, so that no second copy of the table is needed.
    std::vector<std::uint32_t> from(order);
    for (std::size_t start = 0; start < n; ++start) {
        if (from[start] == start)
            continue;
        Row held = std::move(rows_[start]);
        std::size_t at = start;
        for (;;) {
            std::size_t source = from[at];
            from[at] = static_cast<std::uint32_t>(at);
            if (source == start) {
                rows_[at] = std::move(held);
                break;
            }
            rows_[at] = std::move(rows_[source]);
            at = source;
        }
    }
}

} // namespace table
