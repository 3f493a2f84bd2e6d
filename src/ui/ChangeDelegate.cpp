#include "ChangeDelegate.h"

#include "TableModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <limits>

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

// Draws `text` in `rect`, left-aligned and centred vertically, with the runs marked: the tint behind them, the
// text, then their line. A text too wide for the cell ends in an ellipsis as the other cells do, and the marks end
// with it. The text is shaped once; a long one only as far as a cell could ever show.
void DrawMarkedText(QPainter& painter, const QRect& rect, const QString& text, const Runs& runs,
                    const QTextCharFormat& mark, const QStyleOptionViewItem& opt) {
    // No character is narrower than a pixel that is worth showing.
    const qsizetype shaped = std::min<qsizetype>(text.size(), rect.width() + 2);
    QTextLayout layout(text.left(shaped), opt.font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::numeric_limits<int>::max() / 4);
    layout.endLayout();

    const QPointF origin(rect.left(), rect.top() + (rect.height() - line.height()) / 2);
    const QString ellipsis(QChar(0x2026));
    int kept = static_cast<int>(shaped);
    qreal right = rect.right() + 1;
    if (shaped < text.size() || line.naturalTextWidth() > rect.width()) {
        const qreal room = rect.width() - opt.fontMetrics.horizontalAdvance(ellipsis);
        kept = line.xToCursor(room, QTextLine::CursorBetweenCharacters);
        while (kept > 0 && line.cursorToX(kept) > room)
            --kept;
        right = origin.x() + line.cursorToX(kept);
    }

    const qreal thickness = std::max(1, opt.fontMetrics.lineWidth());
    const qreal lineY = origin.y() + (mark.fontStrikeOut() ? line.ascent() - opt.fontMetrics.strikeOutPos()
                                                           : line.ascent() + opt.fontMetrics.underlinePos());
    QList<QRectF> spans;
    for (const auto& [start, count] : runs) {
        if (start >= kept)
            break;
        const qreal left = line.cursorToX(start);
        spans.append(
            QRectF(origin.x() + left, origin.y(), line.cursorToX(std::min(start + count, kept)) - left, line.height()));
    }
    painter.save();
    painter.setClipRect(QRectF(rect.left(), rect.top(), right - rect.left(), rect.height()));
    if (mark.hasProperty(QTextFormat::BackgroundBrush))
        for (const QRectF& span : spans)
            painter.fillRect(span, mark.background());
    if (kept == shaped) {
        layout.draw(&painter, origin);
    } else {
        // Only the glyphs that show: drawing the rest clipped away costs as much as drawing them.
        for (const QGlyphRun& glyphs : line.glyphRuns(0, kept))
            painter.drawGlyphRun(origin, glyphs);
    }
    for (const QRectF& span : spans)
        painter.fillRect(QRectF(span.left(), lineY - thickness / 2, span.width(), thickness), painter.pen().color());
    painter.restore();
    if (kept < text.size()) {
        painter.save();
        painter.setClipRect(rect);
        painter.setFont(opt.font);
        painter.drawText(QPointF(right, origin.y() + line.ascent()), ellipsis);
        painter.restore();
    }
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
    const QString currentText = DecodeText(row.Text);
    const QString previousText = DecodeText(row.Prev);
    const QString current =
        MarkedHtml(currentText, model.ChangeMarks(index.siblingAtColumn(TableModel::kCurrentText)), styles.Added);
    const QString previous =
        MarkedHtml(previousText, model.ChangeMarks(index.siblingAtColumn(TableModel::kPreviousText)), styles.Removed);
    // Texts of a line's length stay on one line; longer ones wrap rather than make the tooltip wider than the screen.
    constexpr qsizetype kOneLine = 80;
    const QString space = std::max(currentText.size(), previousText.size()) > kOneLine ? QStringLiteral("pre-wrap")
                                                                                       : QStringLiteral("pre");
    return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">"
                          "<tr><td style=\"white-space:pre\">%1:</td><td style=\"white-space:%5\">%2</td></tr>"
                          "<tr><td style=\"white-space:pre\">%3:</td><td style=\"white-space:%5\">%4</td></tr>"
                          "</table>")
        .arg(ColumnCaption(TableModel::kCurrentText), current, ColumnCaption(TableModel::kPreviousText), previous,
             space);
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

    painter->save();
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    DrawMarkedText(*painter, textRect, text, runs, mark, opt);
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
