/*
 * Checks how selected row ranges are normalized and how the rows are turned into clipboard text
 * piece by piece. The second test builds the expected text in one go for each layout, then
 * requires the pieces, joined in order, to be equal to it.
 */
#include "ClipboardText.h"
#include "UiTestSupport.h"

#include <QTest>

Q_DECLARE_METATYPE(std::vector<ui::RowRange>)

class ClipboardTextTest : public QObject {
    Q_OBJECT

private slots:
    // A selection made with Ctrl and Shift clicks may hand over ranges out of order, overlapping or touching.
    void selection_ranges_are_ordered_and_joined_data() {
        using Ranges = std::vector<ui::RowRange>;
        QTest::addColumn<Ranges>("ranges");
        QTest::addColumn<Ranges>("joined");
        QTest::newRow("out of order") << Ranges{{4, 4}, {1, 1}} << Ranges{{1, 1}, {4, 4}};
        // In order these are {0, 3} and {2, 6}; the second starts inside the first, so they join
        // to {0, 6}.
        QTest::newRow("overlapping") << Ranges{{2, 6}, {0, 3}} << Ranges{{0, 6}};
        // Both ends belong to a range, so row 3 directly follows row 2 and the two ranges leave no
        // gap.
        QTest::newRow("touching") << Ranges{{0, 2}, {3, 5}} << Ranges{{0, 5}};
        QTest::newRow("contained") << Ranges{{0, 9}, {3, 4}} << Ranges{{0, 9}};
        QTest::newRow("none") << Ranges{} << Ranges{};
    }

    void selection_ranges_are_ordered_and_joined() {
        QFETCH(std::vector<ui::RowRange>, ranges);
        QFETCH(std::vector<ui::RowRange>, joined);
        QVERIFY(ui::NormalizeRanges(ranges) == joined);
    }

    // Pieces are converted one by one, so none may end inside a double-byte character.
    void a_long_text_comes_in_pieces_that_end_at_line_ends() {
        table::ComparisonTable rows;
        // In Shift_JIS both 表 and ソ end in 0x5C, the backslash byte, so code that looks at single
        // bytes would damage them.
        const std::string text = uitest::Ansi("表示テキスト「ソ」");
        for (int i = 0; i < 20000; ++i)
            rows.Append(table::RowState::Added, "IDS_" + std::to_string(i), text);
        const std::vector<ui::RowRange> all{{0, rows.size() - 1}};
        for (ui::CopyLayout layout : {ui::CopyLayout::Ids, ui::CopyLayout::Texts, ui::CopyLayout::Str}) {
            std::string expected;
            if (layout == ui::CopyLayout::Str)
                strio::AppendStrHeader(expected, 20000);
            for (const table::Row& row : rows.rows()) {
                if (layout == ui::CopyLayout::Str)
                    strio::AppendStrEntry(expected, row.Id, row.Text);
                else
                    expected += std::string(layout == ui::CopyLayout::Ids ? row.Id : row.Text) + "\r\n";
            }
            std::string joined;
            int pieces = 0;
            ui::BuildClipboardText(rows, all, layout, [&](std::string_view piece) {
                // A failed check returns from this lambda alone; the piece is then missing from
                // the joined text.
                QVERIFY(piece.size() >= 2 && piece.substr(piece.size() - 2) == "\r\n");
                joined.append(piece);
                ++pieces;
            });
            QVERIFY(joined == expected);
            QVERIFY(pieces > 1);
            // The capacity is an upper bound, so it may exceed the real size but not fall below
            // it.
            QVERIFY(ui::ClipboardTextCapacity(rows, all, layout) >= expected.size());
        }
    }
};

QTEST_GUILESS_MAIN(ClipboardTextTest)
#include "ClipboardText_test.moc"
