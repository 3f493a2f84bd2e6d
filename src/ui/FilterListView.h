#pragma once

#include <QTableView>

namespace ui {

// The list: a table view with a strip above its column headings that holds another widget, the filter bar. The
// strip lies inside the list's frame, so the list keeps its place and size in the window, and it does not scroll
// sideways with the headings.
class FilterListView final : public QTableView {
    Q_OBJECT
public:
    // Takes `strip` as its child.
    explicit FilterListView(QWidget* strip, QWidget* parent = nullptr);

protected:
    void updateGeometries() override;

private:
    QWidget* strip_;
};

} // namespace ui
