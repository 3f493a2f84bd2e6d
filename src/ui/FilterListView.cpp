#include "FilterListView.h"

#include <QHeaderView>

#include <algorithm>

namespace ui {

namespace {

// Asks the table view for room above the headings: QTableView sets its rows' top margin from the headings' size
// hint, and the view below hands the extra height to the strip.
class RoomyHeader final : public QHeaderView {
public:
    RoomyHeader(const QWidget& strip, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), strip_(strip) {}

    QSize sizeHint() const override {
        QSize size = QHeaderView::sizeHint();
        size.rheight() += strip_.sizeHint().height();
        return size;
    }

private:
    const QWidget& strip_;
};

} // namespace

FilterListView::FilterListView(QWidget* strip, QWidget* parent) : QTableView(parent), strip_(strip) {
    setHorizontalHeader(new RoomyHeader(*strip_, this));
    strip_->setParent(this);
}

void FilterListView::updateGeometries() {
    QTableView::updateGeometries();
    // The headings were placed over the whole room above the rows; they give its upper part to the strip. The room
    // is read from the margin, not from the headings, which may already have given it away.
    const QRect rows = viewport()->geometry();
    const int room = viewportMargins().top();
    const int stripHeight = std::min(room, strip_->sizeHint().height());
    const int top = rows.top() - room;
    QHeaderView* header = horizontalHeader();
    if (!header->isHidden())
        header->setGeometry(rows.left(), top + stripHeight, rows.width(), room - stripHeight);
    strip_->setGeometry(rows.left(), top, rows.width(), stripHeight);
}

} // namespace ui
