#include "ChangeDelegate.h"

#include "TableModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

namespace ui {

namespace {

using Runs = std::vector<std::pair<int, int>>;

// Okabe and Ito's blue and orange, which the common kinds of colour blindness keep apart.
const QColor kAddedHue(0, 114, 178);
const QColor kRemovedHue(230, 159, 0);

QColor Blend(const QColor& background, const QColor& hue, double share) {
    auto mix = [share](int a, int b) { return static_cast<int>(a + (b - a) * share + 0.5); };
    return QColor(mix(background.red(), hue.red()), mix(background.green(), hue.green()),
                  mix(background.blue(), hue.blue()));
}

// The runs as formats of a text of `length` characters, cut where it ends.
QList<QTextLayout::FormatRange> Formats(const Runs& runs, const QTextCharFormat& format, int length) {
    QList<QTextLayout::FormatRange> formats;
    for (const auto& [start, count] : runs) {
        if (start >= length)
            break;
        formats.append({start, std::min(count, length - start), format});
    }
    return formats;
}

QString MarkedHtml(const QString& text, const Runs& runs, const QTextCharFormat& format) {
    const QString open =
        QStringLiteral("<span style=\"background-color:%1; text-decoration:%2\">")
            .arg(format.background().color().name(),
                 format.fontStrikeOut() ? QStringLiteral("line-through") : QStringLiteral("underline"));
    QString html;
    int at = 0;
    for (const auto& [start, count] : runs) {
        html += text.mid(at, start - at).toHtmlEscaped();
        html += open + text.mid(start, count).toHtmlEscaped() + QStringLiteral("</span>");
        at = start + count;
    }
    return html + text.mid(at).toHtmlEscaped();
}

} // namespace

ChangeStyles ChangeStylesFor(const QColor& background) {
    // A stronger tint on a dark background, where the same share of the hue looks dimmer.
    const double share = background.lightnessF() < 0.5 ? 0.45 : 0.3;
    ChangeStyles styles;
    styles.Added.setBackground(Blend(background, kAddedHue, share));
    styles.Added.setFontUnderline(true);
    styles.Removed.setBackground(Blend(background, kRemovedHue, share));
    styles.Removed.setFontStrikeOut(true);
    return styles;
}

QString ChangeToolTip(const TableModel& model, const QModelIndex& index, const QPalette& palette) {
    if (!index.isValid() || (index.column() != TableModel::kCurrentText && index.column() != TableModel::kPreviousText))
        return {};
    const table::Row& row = model.RowAt(index.row());
    if (row.State != table::RowState::Updated)
        return {};
    const ChangeStyles styles = ChangeStylesFor(palette.color(QPalette::ToolTipBase));
    const QString current = MarkedHtml(
        DecodeText(row.Text), model.ChangeMarks(index.siblingAtColumn(TableModel::kCurrentText)), styles.Added);
    const QString previous = MarkedHtml(
        DecodeText(row.Prev), model.ChangeMarks(index.siblingAtColumn(TableModel::kPreviousText)), styles.Removed);
    return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">"
                          "<tr><td style=\"white-space:pre\">%1:</td><td style=\"white-space:pre-wrap\">%2</td></tr>"
                          "<tr><td style=\"white-space:pre\">%3:</td><td style=\"white-space:pre-wrap\">%4</td></tr>"
                          "</table>")
        .arg(ColumnCaption(TableModel::kCurrentText), current, ColumnCaption(TableModel::kPreviousText), previous);
}

void ChangeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const TableModel*>(index.model());
    if (!model || model->ChangeMarks(index).empty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const Runs& runs = model->ChangeMarks(index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect =
        style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
    const QString text = opt.text;
    opt.text.clear(); // the background, the selection and the focus frame, as for every cell
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    const ChangeStyles styles = ChangeStylesFor(opt.palette.color(group, QPalette::Base));
    QTextCharFormat mark = index.column() == TableModel::kCurrentText ? styles.Added : styles.Removed;
    if (selected)
        mark.clearBackground(); // a tint would vanish in the selection's colour; the line still shows

    // Cut short with an ellipsis as the other cells are; the marks end where the text is cut.
    const QString shown = opt.fontMetrics.elidedText(text, opt.textElideMode, textRect.width());
    const int kept = shown == text ? static_cast<int>(text.size()) : static_cast<int>(shown.size()) - 1;
    QTextLayout layout(shown, opt.font);
    QTextOption layoutOption(Qt::AlignLeft);
    layoutOption.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(layoutOption);
    layout.setFormats(Formats(runs, mark, kept));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(textRect.width());
    layout.endLayout();

    painter->save();
    painter->setClipRect(textRect);
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter, QPointF(textRect.left(), textRect.top() + (textRect.height() - line.height()) / 2));
    painter->restore();
}

bool ChangeDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    const auto* model = qobject_cast<const TableModel*>(index.model());
    if (event && view && model && event->type() == QEvent::ToolTip) {
        const QString tip = ChangeToolTip(*model, index, QToolTip::palette());
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), tip, view, option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace ui
