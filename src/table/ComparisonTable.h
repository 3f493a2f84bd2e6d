#pragma once

#include "uTarvStrIo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The comparison table: one row for each ID met since the table was last empty, what the last merged file
// said about it, and the order in which the rows are shown.
namespace table {

enum class RowState : std::uint8_t { None, Added, Updated, Identical };

// The state as the program shows it, in the ANSI code page: "追加", "更新", "同一" or empty.
std::string_view StateText(RowState state) noexcept;

// A row's ID and texts lie in bytes its table holds: they stay valid while the table is neither cleared nor
// destroyed, whatever happens to the rows' order.
struct Row {
    std::uint32_t Number = 0; // 1..N in the order the rows were appended
    RowState State = RowState::None;
    std::string_view Id;   // as spelled by the entry that created the row; never changed
    std::string_view Text; // current text
    std::string_view Prev; // previous text: empty unless State is Updated
};

// The number as the "#" column shows it: "%4d".
std::string Caption(std::uint32_t number);

// Rows in display order.
class ComparisonTable {
public:
    ComparisonTable() = default;
    ComparisonTable(ComparisonTable&&) noexcept = default;
    ComparisonTable& operator=(ComparisonTable&&) noexcept = default;
    // A copy holds copies of the rows' bytes.
    ComparisonTable(const ComparisonTable& other);
    ComparisonTable& operator=(const ComparisonTable& other);

    std::size_t size() const noexcept { return rows_.size(); }
    bool empty() const noexcept { return rows_.empty(); }
    const Row& at(std::size_t displayPos) const { return rows_[displayPos]; }
    const std::vector<Row>& rows() const noexcept { return rows_; }

    void Clear() noexcept;
    // Makes room for `count` rows in all, so that appending up to there moves no row.
    void Reserve(std::size_t count);
    std::size_t capacity() const noexcept { return rows_.capacity(); }
    // Appends a row with the next number, with copies of the ID and texts.
    Row& Append(RowState state, std::string_view id, std::string_view text, std::string_view prev = {});
    // Gives the rows a new display order: `order[i]` is the old position of the row that goes to position i.
    void Reorder(const std::vector<std::uint32_t>& order);

    // Mutable access for the merge: the views it puts in a row must lie in bytes the table holds (Keep).
    Row& mutableAt(std::size_t displayPos) { return rows_[displayPos]; }
    // A copy of `bytes` that the table holds.
    std::string_view Keep(std::string_view bytes);
    // Lets go of the bytes no row points to, once they are most of what the table holds: the rows' bytes are
    // copied together and the rest freed.
    void ShedUnused();
    // For each entry of the file merged last, in that file's order, the number of the row it marked or added:
    // the order of the new original, which the rows' order does not keep (rows of one ID sort by text). Empty
    // before the first merge. The merge sets it.
    const std::vector<std::uint32_t>& LastFileRows() const noexcept { return lastFileRows_; }
    void SetLastFileRows(std::vector<std::uint32_t> rows) noexcept { lastFileRows_ = std::move(rows); }
    // The display positions of the rows with a state in the order of the file merged last (LastFileRows); in the
    // order of their numbers for a table built row by row.
    std::vector<std::uint32_t> LastFileOrder() const;

    // The bytes the table holds for the rows' IDs and texts.
    std::size_t HeldBytes() const noexcept { return bytes_.Size(); }

private:
    // The bytes of the rows' IDs and texts.
    std::size_t UsedBytes() const noexcept;
    // Copies every row's bytes, `used` in all, into one block of its own; the former blocks are freed.
    void CopyBytes(std::size_t used);

    std::vector<Row> rows_;
    std::vector<std::uint32_t> lastFileRows_;
    strio::ByteBlocks bytes_;
};

} // namespace table
