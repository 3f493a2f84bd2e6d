#pragma once

#include <QStyledItemDelegate>
#include <QTextCharFormat>

#include <utility>
#include <vector>

class QPalette;

namespace ui {

class TableModel;

// The two marks of changed characters, made to suit a palette's background, light or dark: what the current text
// added or put in place of others is tinted blue and underlined, what the previous text lost or had replaced is
// tinted orange and struck through. Blue and orange stay apart for every common kind of colour blindness, and
// the lines tell them apart without colour.
struct ChangeStyles {
    QTextCharFormat Added;
    QTextCharFormat Removed;
};
ChangeStyles ChangeStylesFor(const QColor& background);

// The tooltip of a 更新 row's text cells: the current text above the previous one, both with their marks, as
// rich text for `palette`'s tooltip colours. Empty for any other cell.
QString ChangeToolTip(const TableModel& model, const QModelIndex& index, const QPalette& palette);

// Paints the current and previous texts of 更新 rows with their changed characters marked, and shows the rich
// tooltip over them. Other cells are painted as the standard delegate paints them.
class ChangeDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace ui
