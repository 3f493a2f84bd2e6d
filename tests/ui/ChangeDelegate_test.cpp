/*
 * Checks the colours of the change marks, the tooltip built from them and the delegate that shows
 * it. The helpers turn a parsed tooltip back into character runs, so that the marks found in the
 * HTML can be compared with the runs that ChangeMarks reports. The colour test needs no more than
 * the styles, the tooltip test adds a table and a model, and the hover test adds a view on screen
 * with the delegate set on one column. Functions ending in _data supply the rows for the test of
 * the same name, and the tests share no state.
 */
#include "ChangeDelegate.h"
#include "TableModel.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using uitest::Ansi;

namespace {

using Runs = std::vector<std::pair<int, int>>;

// The runs of a block's characters whose format passes `marked`.
template <typename F> Runs MarkedRuns(const QTextBlock& block, F marked) {
    Runs runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!marked(f.charFormat()))
            continue;
        // Fragment positions count from the start of the document, while the marks count from the
        // start of the text.
        const int start = f.position() - block.position();
        // One mark may be split into several fragments, so a fragment that starts where the last
        // run ends extends it: a run (0, 2) followed by a marked fragment at 2 of length 3 becomes
        // (0, 5).
        if (!runs.empty() && runs.back().first + runs.back().second == start)
            runs.back().second += f.length();
        else
            runs.emplace_back(start, f.length());
    }
    return runs;
}

// Returns the first block whose whole text matches, or an invalid block, so callers test isValid()
// before using it.
QTextBlock FindBlock(const QTextDocument& doc, const QString& text) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text() == text)
            return b;
    return {};
}

double Luminance(const QColor& c) {
    // Undoes the sRGB curve, which is linear near black and a power function above, before the
    // channels are weighted.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// WCAG's contrast ratio, 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // Ordering the two makes the ratio the same whichever colour comes first. White on black gives
    // (1 + 0.05) / (0 + 0.05) = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class ChangeDelegateTest : public QObject {
    Q_OBJECT

private slots:
    // The styles are derived from the base colour alone; the text colour is there to measure how
    // well it reads on them.
    void the_marks_read_well_on_light_and_dark_palettes_data() {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("light grey") << QColor(0xf0, 0xf0, 0xf0) << QColor(0x20, 0x20, 0x20);
        QTest::newRow("dark") << QColor(0x2b, 0x2b, 0x2b) << QColor(0xf0, 0xf0, 0xf0);
        QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
    }

    void the_marks_read_well_on_light_and_dark_palettes() {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        const ui::ChangeStyles styles = ui::ChangeStylesFor(base);
        const QColor added = styles.Added.background().color();
        const QColor removed = styles.Removed.background().color();
        // 4.5 is WCAG's minimum contrast for text of normal size.
        QVERIFY2(Contrast(text, added) >= 4.5, qPrintable(added.name()));
        QVERIFY2(Contrast(text, removed) >= 4.5, qPrintable(removed.name()));
        QVERIFY2(Contrast(base, added) >= 1.2, qPrintable(added.name())); // the tint shows at all
        QVERIFY2(Contrast(base, removed) >= 1.2, qPrintable(removed.name()));
        // Without colour, the lines tell the two apart.
        QVERIFY(styles.Added.fontUnderline() && !styles.Added.fontStrikeOut());
        QVERIFY(styles.Removed.fontStrikeOut() && !styles.Removed.fontUnderline());
    }

    void the_tooltip_shows_both_texts_with_the_same_marks() {
        table::ComparisonTable rows;
        // The "<b>" and "&" must come through as plain characters. If the tooltip did not escape
        // them, the blocks looked up below would have other texts and would not be found.
        rows.Append(table::RowState::Updated, "K", Ansi("回復草を<b>使った"), Ansi("回復薬を<b>使う&"));
        rows.Append(table::RowState::Identical, "S", Ansi("同じ"));
        ui::TableModel model(rows);
        const QModelIndex current = model.index(0, ui::TableModel::kCurrentText);
        const QModelIndex previous = model.index(0, ui::TableModel::kPreviousText);
        const QString tip = ui::ChangeToolTip(model, current, QApplication::palette());
        // Both text cells of a row give the same tooltip, while other columns and identical rows
        // give none.
        QCOMPARE(ui::ChangeToolTip(model, previous, QApplication::palette()), tip);
        QVERIFY(ui::ChangeToolTip(model, model.index(0, 2), QApplication::palette()).isEmpty());
        QVERIFY(
            ui::ChangeToolTip(model, model.index(1, ui::TableModel::kCurrentText), QApplication::palette()).isEmpty());

        // Reading the HTML back through Qt's rich text parser checks what would be displayed
        // instead of how the markup is written.
        QTextDocument doc;
        doc.setHtml(tip);
        const QTextBlock now = FindBlock(doc, QStringLiteral("回復草を<b>使った"));
        const QTextBlock before = FindBlock(doc, QStringLiteral("回復薬を<b>使う&"));
        QVERIFY(now.isValid() && before.isValid());
        QVERIFY(now.position() < before.position()); // the current text above
        QCOMPARE(MarkedRuns(now, [](const QTextCharFormat& f) { return f.fontUnderline(); }),
                 model.ChangeMarks(current));
        QCOMPARE(MarkedRuns(before, [](const QTextCharFormat& f) { return f.fontStrikeOut(); }),
                 model.ChangeMarks(previous));
        // Two empty lists would also compare equal above, so the marks must be shown to exist.
        QVERIFY(!model.ChangeMarks(current).empty() && !model.ChangeMarks(previous).empty());
        QVERIFY(MarkedRuns(now, [](const QTextCharFormat& f) { return f.fontStrikeOut(); }).empty());
    }

    // The list's own tooltip role stays the plain text; the delegate shows the marked one over 更新 rows.
    void hovering_an_updated_text_shows_the_marked_tooltip() {
        table::ComparisonTable rows;
        rows.Append(table::RowState::Updated, "K", Ansi("新しい"), Ansi("古い"));
        ui::TableModel model(rows);
        QTableView view;
        view.setModel(&model);
        ui::ChangeDelegate delegate;
        view.setItemDelegateForColumn(ui::TableModel::kCurrentText, &delegate);
        view.resize(800, 200);
        view.show();
        // The cell's rectangle is read after the window is exposed, when the view has its final
        // layout.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QModelIndex cell = model.index(0, ui::TableModel::kCurrentText);
        const QPoint at = view.visualRect(cell).center();
        // A help event takes the position in the viewport's coordinates and on the screen. Sending
        // it directly avoids moving the mouse and waiting for the hover delay.
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view.viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        // The expected text is built with the tooltip's own palette, because the tints follow the
        // background they are shown on.
        QCOMPARE(QToolTip::text(), ui::ChangeToolTip(model, cell, QToolTip::palette()));
        QCOMPARE(model.data(cell, Qt::ToolTipRole).toString(), QStringLiteral("新しい"));
    }
};

QTEST_MAIN(ChangeDelegateTest)
#include "ChangeDelegate_test.moc"
