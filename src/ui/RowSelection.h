#pragma once

#include "ClipboardText.h"
#include "ComparisonTable.h"

#include <cstdint>
#include <vector>

class QItemSelectionModel;

namespace ui {

// The selected rows, by display position, from the selection's ranges: a million selected rows are one range,
// not a million indexes.
std::vector<RowRange> SelectedRows(const QItemSelectionModel& selection);

// Keeps the selection and the current row with their rows while the rows change their order: taken before the
// model is reset, given back after it, by row number.
class SelectionByNumber {
public:
    SelectionByNumber(const QItemSelectionModel& selection, const table::ComparisonTable& rows);
    void Restore(QItemSelectionModel& selection, const table::ComparisonTable& rows) const;

private:
    std::vector<bool> selected_; // by row number
    std::uint32_t current_ = 0;  // 0: none
};

} // namespace ui
