#pragma once

#include "ComparisonTable.h"

#include <cstdint>

namespace table {

// Compares two rows by the field that the key names (0 or ±1: the number; ±2 state; ±3 ID; ±4 current text;
// ±5 previous text). Numbers compare as numbers; texts byte for byte with only the ASCII letters folded.
// A negative key reverses the result. Negative: a goes first; positive: b goes first; 0: equal.
int SortProc(const Row& a, const Row& b, std::int32_t key) noexcept;

// Reorders the rows by SortProc with `key`; rows that compare equal keep their order.
void SortRows(ComparisonTable& rows, std::int32_t key);

// The key that a click on a column heading asks for, given the key of the last click. `column` counts from 0
// in the order #, 状態, 識別, 現テキスト, 前テキスト: the same column as last time flips the direction,
// another one sorts ascending.
std::int32_t ClickedSortKey(std::int32_t lastKey, int column) noexcept;

} // namespace table
