/*
 * Stores the rows in display order and owns the bytes that their views point to. Append copies
 * each text into bytes_, so reordering moves only the small row records and leaves the texts in
 * place. Copying a table or shedding unused bytes goes through CopyBytes, which gathers the texts
 * into one new block and redirects every view. Row numbers keep the order of appending, which lets
 * LastFileOrder translate numbers back into display positions.
 */
#include "ComparisonTable.h"

#include "FreshPages.h"

#include <cstdio>
#include <cstring>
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
    // Pads to four places and never cuts: 7 gives three spaces and "7", 12345 stays whole. A
    // 32-bit number has at most ten digits, so the buffer suffices.
    int n = std::snprintf(buf, sizeof buf, "%4u", static_cast<unsigned>(number));
    return std::string(buf, static_cast<std::size_t>(n));
}

// The copied rows at first still view the other table's bytes; CopyBytes reads them there and
// points the rows at this table's own block.
ComparisonTable::ComparisonTable(const ComparisonTable& other)
    : rows_(other.rows_), lastFileRows_(other.lastFileRows_) {
    CopyBytes(UsedBytes());
}

ComparisonTable& ComparisonTable::operator=(const ComparisonTable& other) {
    // The copy is complete before it is moved in, so a failed allocation leaves this table as it
    // was.
    if (this != &other)
        *this = ComparisonTable(other);
    return *this;
}

void ComparisonTable::Clear() noexcept {
    rows_.clear();
    lastFileRows_.clear();
    bytes_.Clear();
}

// Inverts the display order into positionOf, then follows the last file's numbers. If rows 1, 2, 3
// stand at positions 2, 0, 1 and the file named 3 then 1, the result is 1, 2.
std::vector<std::uint32_t> ComparisonTable::LastFileOrder() const {
    std::vector<std::uint32_t> positionOf(rows_.size()); // by number
    std::size_t withState = 0;
    for (std::size_t pos = 0; pos < rows_.size(); ++pos) {
        positionOf[rows_[pos].Number - 1] = static_cast<std::uint32_t>(pos);
        withState += rows_[pos].State != RowState::None;
    }
    std::vector<std::uint32_t> order;
    order.reserve(withState);
    // The recorded order serves only if it covers exactly as many rows as have a state; otherwise
    // the order of numbers is used, as for a table built by Append alone.
    if (lastFileRows_.size() == withState) {
        for (std::uint32_t number : lastFileRows_)
            order.push_back(positionOf[number - 1]);
        return order;
    }
    for (std::uint32_t pos : positionOf)
        if (rows_[pos].State != RowState::None)
            order.push_back(pos);
    return order;
}

void ComparisonTable::Reserve(std::size_t count) {
    if (count <= rows_.capacity())
        return;
    rows_.reserve(count);
    strio::MapFreshPages(rows_.data() + rows_.size(), (count - rows_.size()) * sizeof(Row));
}

// The texts are kept before the row is added, so a failure there leaves the rows unchanged. The
// returned reference holds only until the rows next move.
Row& ComparisonTable::Append(RowState state, std::string_view id, std::string_view text, std::string_view prev) {
    Row row;
    row.Number = static_cast<std::uint32_t>(rows_.size() + 1);
    row.State = state;
    row.Id = bytes_.Keep(id);
    row.Text = bytes_.Keep(text);
    row.Prev = bytes_.Keep(prev);
    return rows_.emplace_back(row);
}

std::string_view ComparisonTable::Keep(std::string_view bytes) {
    return bytes_.Keep(bytes);
}

// Bytes shared by two views count twice, which agrees with CopyBytes, as it writes them out once
// per view.
std::size_t ComparisonTable::UsedBytes() const noexcept {
    std::size_t used = 0;
    for (const Row& row : rows_)
        used += row.Id.size() + row.Text.size() + row.Prev.size();
    return used;
}

void ComparisonTable::ShedUnused() {
    constexpr std::size_t kSlack = 4 * strio::ByteBlocks::kBlock; // never worth a copy below this
    // With 10 MB in use, copying starts only once more than 20 MB plus the slack is held.
    const std::size_t used = UsedBytes();
    if (bytes_.Size() > 2 * used + kSlack)
        CopyBytes(used);
}

// `used` must be the current UsedBytes(), since the block is sized by it and the loop does not
// check for its end.
void ComparisonTable::CopyBytes(std::size_t used) {
    // All the room first, in one block: once it is there nothing can fail, so no row is left pointing into freed
    // bytes.
    strio::ByteBlocks copy;
    char* at = copy.Allocate(used);
    const auto move = [&at](std::string_view& bytes) {
        if (!bytes.empty())
            std::memcpy(at, bytes.data(), bytes.size());
        // Empty views are redirected too, so none keeps an address in the old blocks.
        bytes = std::string_view(at, bytes.size());
        at += bytes.size();
    };
    for (Row& row : rows_) {
        move(row.Id);
        move(row.Text);
        move(row.Prev);
    }
    // Must come last: the loop above may still be reading from the blocks that this frees.
    bytes_ = std::move(copy);
}

void ComparisonTable::Reorder(const std::vector<std::uint32_t>& order) {
    const std::size_t n = rows_.size();
    std::vector<bool> seen(n);
    bool permutation = order.size() == n;
    // The range test precedes the lookup in `seen`, and the first bad or repeated position ends
    // the loop before any row has moved.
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
        // For rows A, B, C and order 2, 0, 1: A is held, C goes to 0, B to 2, and A fills 1,
        // giving C, A, B. Setting from[at] to itself marks a place as done, so the outer loop
        // skips the rest of the cycle.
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
