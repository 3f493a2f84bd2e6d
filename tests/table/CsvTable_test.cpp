/*
 * Checks the CSV output, from the quoting of one field to a whole table. WriteCsv hands its bytes
 * to a callback piece by piece, which Pieces collects so that the tests can look at both the
 * content and where it was cut. The progress object gets the number of rows to write and the steps
 * taken.
 */
#include "CsvTable.h"

#include "AnsiCodePage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RecordedProgress final : table::MergeProgress {
    void SetMaximum(std::int64_t m) override { maximum = m; }
    void Step(std::int64_t count) override { steps += count; }
    std::int64_t maximum = -1;
    std::int64_t steps = 0;
};

std::string Sj(const char* utf8) {
    return strio::ansi::FromUtf8(utf8);
}

// The pieces are kept apart instead of joined, because the large-table test checks where each one
// ends.
std::vector<std::string> Pieces(const table::ComparisonTable& t, table::CsvRows rows,
                                RecordedProgress* progress = nullptr) {
    std::vector<std::string> pieces;
    table::WriteCsv(
        t, rows, [&pieces](std::string_view bytes) { pieces.emplace_back(bytes); }, progress);
    return pieces;
}

} // namespace

TEST(CsvTable, csv_fields_are_quoted_only_when_they_must_be) {
    struct {
        std::string field, written;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"line1\r\nline2", "\"line1\r\nline2\""},
        {"cr\r", "\"cr\r\""},
        {"lf\n", "\"lf\n\""},
        {"\x95\x5C", "\x95\x5C"}, // 表: its second byte is a backslash and needs nothing
    };
    for (const auto& c : cases) {
        // Starting with "x," shows that the field is appended and what was there is kept.
        std::string out = "x,";
        table::AppendCsvField(out, c.field);
        EXPECT_EQ(out, "x," + c.written) << c.field;
    }
}

TEST(CsvTable, only_the_rows_asked_for_are_written_in_the_order_given) {
    table::ComparisonTable t;
    t.Append(table::RowState::Added, "a", "1");
    t.Append(table::RowState::Updated, "b", Sj("新"), Sj("旧"));
    t.Append(table::RowState::None, "c", "x,y");
    const std::string header = Sj("#,状態,識別,現テキスト,前テキスト\r\n");

    // Positions count from 0, so 2 is the row numbered 3. It comes first, with an empty state and,
    // as its last field, an empty former text.
    const std::vector<int> shown{2, 1};
    RecordedProgress progress;
    std::vector<std::string> pieces = Pieces(t, std::span<const int>(shown), &progress);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], header + "3,,c,\"x,y\",\r\n" + Sj("2,更新,b,新,旧\r\n"));
    EXPECT_EQ(progress.maximum, 2);
    EXPECT_EQ(progress.steps, 2);

    // No row shown: the header alone.
    EXPECT_EQ(Pieces(t, std::span<const int>()), std::vector<std::string>{header});
    // No selection at all means every row, unlike the empty selection above; the result is the
    // number of rows, without the header.
    EXPECT_EQ(table::WriteCsv(t, std::nullopt, [](std::string_view) {}), 3u);
}

// A large table goes out in pieces that end on row boundaries and add up to every row.
TEST(CsvTable, a_large_table_is_written_in_whole_rows) {
    table::ComparisonTable t;
    const std::string text(200, 'x');
    for (int i = 0; i < 12000; ++i)
        t.Append(table::RowState::Added, "id" + std::to_string(i), text);
    std::vector<std::string> pieces = Pieces(t, std::nullopt);
    ASSERT_GT(pieces.size(), 1u);
    std::size_t lines = 0;
    for (const std::string& piece : pieces) {
        ASSERT_TRUE(piece.ends_with("\r\n"));
        for (std::size_t at = piece.find('\n'); at != std::string::npos; at = piece.find('\n', at + 1))
            ++lines;
    }
    // 12,000 rows and the header line.
    EXPECT_EQ(lines, 12001u);
    EXPECT_TRUE(pieces.back().ends_with("\r\n12000," + Sj("追加") + ",id11999," + text + ",\r\n"));
}
