#pragma once

#include "ClipboardText.h"

#include <cstdint>
#include <vector>

class QItemSelectionModel;

namespace ui {

class TableModel;

// The selected rows, by list row, from the selection's ranges: a million selected rows are one range,
// not a million indexes.
std::vector<RowRange> SelectedRows(const QItemSelectionModel& selection);

// The same ranges of list rows as ranges of the table's display positions: while a filter is on, one range of the
// list falls apart where rows are hidden between its rows.
std::vector<RowRange> TableRanges(const std::vector<RowRange>& listRows, const TableModel& model);

// Keeps the selection and the current row with their rows while the rows change their order or the rows shown
// change: taken before the model is reset, given back after it, by row number. Rows that are no longer shown
// lose their selection.
class SelectionByNumber {
public:
    SelectionByNumber(const QItemSelectionModel& selection, const TableModel& model);
    void Restore(QItemSelectionModel& selection, const TableModel& model) const;

private:
    std::vector<bool> selected_; // by row number
    std::uint32_t current_ = 0;  // 0: none
};

} // namespace ui
