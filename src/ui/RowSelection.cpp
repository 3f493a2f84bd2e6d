#include "RowSelection.h"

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

SelectionByNumber::SelectionByNumber(const QItemSelectionModel& selection, const table::ComparisonTable& rows) {
    const std::vector<RowRange> ranges = SelectedRows(selection);
    if (!ranges.empty()) {
        selected_.assign(rows.size() + 1, false);
        for (const RowRange& r : ranges)
            for (std::size_t i = r.first; i <= r.last && i < rows.size(); ++i)
                selected_[rows.at(i).Number] = true;
    }
    const QModelIndex current = selection.currentIndex();
    if (current.isValid() && static_cast<std::size_t>(current.row()) < rows.size())
        current_ = rows.at(static_cast<std::size_t>(current.row())).Number;
}

void SelectionByNumber::Restore(QItemSelectionModel& selection, const table::ComparisonTable& rows) const {
    const QAbstractItemModel* model = selection.model();
    if (!model || rows.empty())
        return;
    auto isSelected = [&](std::size_t i) {
        const std::uint32_t number = rows.at(i).Number;
        return number < selected_.size() && selected_[number];
    };
    const int lastColumn = model->columnCount() - 1;
    QItemSelection restored;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!isSelected(i))
            continue;
        std::size_t last = i;
        while (last + 1 < rows.size() && isSelected(last + 1))
            ++last;
        restored.append(QItemSelectionRange(model->index(static_cast<int>(i), 0),
                                            model->index(static_cast<int>(last), lastColumn)));
        i = last;
    }
    for (std::size_t i = 0; current_ != 0 && i < rows.size(); ++i) {
        if (rows.at(i).Number == current_) {
            selection.setCurrentIndex(model->index(static_cast<int>(i), 0), QItemSelectionModel::NoUpdate);
            break;
        }
    }
    if (!restored.isEmpty())
        selection.select(restored, QItemSelectionModel::Select);
}

} // namespace ui
