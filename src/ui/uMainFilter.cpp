// The main window's filter bar, its row count and the way from one change to the next.
#include "Dialogs.h"
#include "FilterBar.h"
#include "RowFilter.h"
#include "TableModel.h"
#include "uMain.h"

#include <QLabel>
#include <QTableView>

#include <algorithm>
#include <iterator>

namespace ui {

// Works out which table rows pass the filter bar, and moves the current row among the rows shown.
// Three numberings meet here: positions in rows_, rows of the list and entries of the open
// translation. FilteredPositions returns the first kind, GoToToDo walks the second, and GoToChange
// converts between those two through the model. An open translation widens the search to its text
// and turns F3 from changes to entries to do.
void TfmMain::FilterChange() {
    ChangeRows([] {});
}

void TfmMain::FindTextClick() {
    PnlFilter->FocusSearch();
}

// While a translation is open, F3 and Shift+F3 go from one row to do to the next.
void TfmMain::NextChangeClick() {
    if (open_)
        GoToToDo(true);
    else
        GoToChange(true);
}

void TfmMain::PrevChangeClick() {
    if (open_)
        GoToToDo(false);
    else
        GoToChange(false);
}

std::vector<int> TfmMain::FilteredPositions() const {
    const table::RowFilter filter = PnlFilter->Filter();
    std::vector<int> shown = table::FilterRows(rows_, filter);
    // Without a translation no row has a state to match, so a state filter leaves nothing.
    if (!open_)
        return PnlFilter->TranslationFilter() ? std::vector<int>() : shown;
    const auto entryAt = [this](int position) {
        return open_->EntryOfRow(rows_.at(static_cast<std::size_t>(position)).Number);
    };
    if (!filter.Search.empty()) {
        // The rows whose 訳文 holds the search text as well.
        table::RowFilter byState = filter;
        // With the search left in, a row matching only in its translation would drop out before
        // its text is looked at.
        byState.Search.clear();
        const table::CaseBlindText search(filter.Search);
        std::vector<int> found;
        for (int position : table::FilterRows(rows_, byState)) {
            const std::uint32_t entry = entryAt(position);
            if (entry != translation::OpenTranslation::kNone && search.FoundIn(open_->Text(entry)))
                found.push_back(position);
        }
        std::vector<int> both;
        both.reserve(shown.size() + found.size());
        // set_union needs both lists ascending and writes a shared position once: {1, 4} and {2,
        // 4} give {1, 2, 4}.
        std::set_union(shown.begin(), shown.end(), found.begin(), found.end(), std::back_inserter(both));
        shown = std::move(both);
    }
    // Applied after the union, so the state narrows matches from either text; rows without an
    // entry go too.
    if (const std::optional<translation::TranslationState> state = PnlFilter->TranslationFilter())
        std::erase_if(shown, [&](int position) {
            const std::uint32_t entry = entryAt(position);
            return entry == translation::OpenTranslation::kNone || open_->State(entry) != *state;
        });
    return shown;
}

void TfmMain::GoToToDo(bool forward) {
    const QModelIndex current = LstView->currentIndex();
    const int count = model_->rowCount();
    // With no current row, the start lies just outside the list, so the first step lands on its
    // first or last row.
    const int from = current.isValid() ? current.row() : (forward ? -1 : count);
    // Round the list once, starting past the current row, which comes last.
    for (int step = 1; step <= count; ++step) {
        // A remainder can be negative: back from row 0 of 5, -1 % 5 is -1, and adding 5 gives row
        // 4.
        const int row = ((forward ? from + step : from - step) % count + count) % count;
        const std::uint32_t entry = model_->EntryAt(row);
        if (entry == translation::OpenTranslation::kNone || !open_->IsToDo(entry))
            continue;
        const QModelIndex target = model_->index(row, current.isValid() ? current.column() : 0);
        LstView->setCurrentIndex(target);
        LstView->scrollTo(target);
        return;
    }
    dialogs_.Beep();
}

void TfmMain::GoToChange(bool forward) {
    const QModelIndex current = LstView->currentIndex();
    const int from = current.isValid() ? model_->TablePosition(current.row()) : -1;
    int found = -1;
    if (model_->ShowsAll())
        found = forward ? table::NextChange(rows_, from) : table::PreviousChange(rows_, from);
    else
        found = forward ? table::NextChange(rows_, model_->Shown(), from)
                        : table::PreviousChange(rows_, model_->Shown(), from);
    if (found < 0) {
        dialogs_.Beep();
        return;
    }
    // The current row moves as the arrow keys move it: the selection goes with it.
    const QModelIndex target = model_->index(model_->ListRow(found), current.isValid() ? current.column() : 0);
    LstView->setCurrentIndex(target);
    LstView->scrollTo(target);
}

void TfmMain::ShowRowCount() {
    const QString all = QString::number(rows_.size());
    LblRows->setText(model_->ShowsAll() ? QStringLiteral("全 %1 行").arg(all)
                                        : QStringLiteral("表示 %1 / 全 %2 行").arg(model_->rowCount()).arg(all));
    PnlFilter->SearchesTranslation(open_ != nullptr);
    // Placed again last, because the label's new width shifts what stands to its right.
    PlaceControls();
}

} // namespace ui
