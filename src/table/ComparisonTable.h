#pragma once

#include "uTarvStrIo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The comparison table: one row for each ID met since the table was last empty, what the last merged file
// said about it, and the order in which the rows are shown.
namespace table {

enum class RowState : std::uint8_t { None, Added, Updated, Identical };

// The state as the program shows it, in the ANSI code page: "追加", "更新", "同一" or empty.
std::string_view StateText(RowState state) noexcept;

struct Row {
    std::uint32_t Number = 0; // 1..N in the order the rows were appended
    RowState State = RowState::None;
    std::string Id;   // as spelled by the entry that created the row; never changed
    std::string Text; // current text
    std::string Prev; // previous text: empty unless State is Updated
};

// The number as the "#" column shows it: "%4d".
std::string Caption(std::uint32_t number);

// Rows in display order.
class ComparisonTable {
public:
    std::size_t size() const noexcept { return rows_.size(); }
    bool empty() const noexcept { return rows_.empty(); }
    const Row& at(std::size_t displayPos) const { return rows_[displayPos]; }
    const std::vector<Row>& rows() const noexcept { return rows_; }

    void Clear() noexcept { rows_.clear(); }
    // Makes room for `count` rows in all, so that appending up to there moves no row.
    void Reserve(std::size_t count);
    std::size_t capacity() const noexcept { return rows_.capacity(); }
    // Appends a row with the next number.
    Row& Append(RowState state, std::string id, std::string text, std::string prev = {});
    // Gives the rows a new display order: `order[i]` is the old position of the row that goes to position i.
    void Reorder(const std::vector<std::uint32_t>& order);

    // Mutable access for the merge.
    Row& mutableAt(std::size_t displayPos) { return rows_[displayPos]; }

private:
    std::vector<Row> rows_;
};

} // namespace table
