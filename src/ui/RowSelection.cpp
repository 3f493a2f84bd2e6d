/*
 * Translates a selection between list rows, table positions and row numbers. SelectedRows() reads
 * ranges of list rows from Qt, and TableRanges() maps them to table positions while a filter is
 * on. SelectionByNumber notes row numbers before a model reset, which clears the selection model,
 * and Restore() finds those numbers again among the rows shown afterwards.
 */
#include "RowSelection.h"

#include "TableModel.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>

namespace ui {

std::vector<RowRange> SelectedRows(const QItemSelectionModel& selection) {
    const QItemSelection ranges = selection.selection();
    std::vector<RowRange> rows;
    rows.reserve(static_cast<std::size_t>(ranges.size()));
    for (const QItemSelectionRange& r : ranges) {
        if (r.isValid() && !r.isEmpty())
            rows.push_back({static_cast<std::size_t>(r.top()), static_cast<std::size_t>(r.bottom())});
    }
    return NormalizeRanges(std::move(rows));
}

// With table positions 2, 3 and 7 shown, list rows 0 to 2 give the ranges 2-3 and 7-7. The list
// rows must be the model's current ones.
std::vector<RowRange> TableRanges(const std::vector<RowRange>& listRows, const TableModel& model) {
    if (model.ShowsAll())
        return listRows;
    std::vector<RowRange> ranges;
    for (const RowRange& r : listRows) {
        for (std::size_t i = r.first; i <= r.last; ++i) {
            const auto position = static_cast<std::size_t>(model.TablePosition(static_cast<int>(i)));
            if (!ranges.empty() && ranges.back().last + 1 == position)
                ranges.back().last = position;
            else
                ranges.push_back({position, position});
        }
    }
    return ranges;
}

SelectionByNumber::SelectionByNumber(const QItemSelectionModel& selection, const TableModel& model) {
    const auto rows = static_cast<std::size_t>(model.rowCount());
    const std::vector<RowRange> ranges = SelectedRows(selection);
    if (!ranges.empty()) {
        // Row numbers are the indexes here, so the extra slot makes room for a number equal to the
        // table's size.
        selected_.assign(model.Table().size() + 1, false);
        for (const RowRange& r : ranges)
            for (std::size_t i = r.first; i <= r.last && i < rows; ++i)
                selected_[model.RowAt(static_cast<int>(i)).Number] = true;
    }
    const QModelIndex current = selection.currentIndex();
    if (current.isValid() && static_cast<std::size_t>(current.row()) < rows)
        current_ = model.RowAt(current.row()).Number;
}

void SelectionByNumber::Restore(QItemSelectionModel& selection, const TableModel& model) const {
    const auto rows = static_cast<std::size_t>(model.rowCount());
    if (selection.model() != &model || rows == 0)
        return;
    auto numberAt = [&](std::size_t i) { return model.RowAt(static_cast<int>(i)).Number; };
    auto isSelected = [&](std::size_t i) {
        const std::uint32_t number = numberAt(i);
        // A number past the size noted at construction counts as not selected.
        return number < selected_.size() && selected_[number];
    };
    const int lastColumn = model.columnCount() - 1;
    QItemSelection restored;
    for (std::size_t i = 0; !selected_.empty() && i < rows; ++i) {
        if (!isSelected(i))
            continue;
        // Each run of selected rows becomes one range: rows 3, 4, 5 and 9 give 3-5 and 9-9.
        std::size_t last = i;
        while (last + 1 < rows && isSelected(last + 1))
            ++last;
        restored.append(
            QItemSelectionRange(model.index(static_cast<int>(i), 0), model.index(static_cast<int>(last), lastColumn)));
        i = last;
    }
    for (std::size_t i = 0; current_ != 0 && i < rows; ++i) {
        if (numberAt(i) == current_) {
            // NoUpdate moves the current row without selecting it, as it need not have been
            // selected.
            selection.setCurrentIndex(model.index(static_cast<int>(i), 0), QItemSelectionModel::NoUpdate);
            break;
        }
    }
    if (!restored.isEmpty())
        selection.select(restored, QItemSelectionModel::Select);
}

} // namespace ui
