// The main window's filter bar, its row count and the way from one change to the next.
#include "Dialogs.h"
#include "FilterBar.h"
#include "RowFilter.h"
#include "TableModel.h"
#include "uMain.h"

#include <QLabel>
#include <QTableView>

namespace ui {

void TfmMain::FilterChange() {
    ChangeRows([] {});
}

void TfmMain::FindTextClick() {
    PnlFilter->FocusSearch();
}

void TfmMain::NextChangeClick() {
    GoToChange(true);
}

void TfmMain::PrevChangeClick() {
    GoToChange(false);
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
    PlaceControls();
}

} // namespace ui
