/*
 * Checks that AppendCsvField puts quotation marks round a field that holds a comma, a quotation
 * mark, CR or LF, doubles the marks inside, and leaves other bytes alone.
 */
#include "TableOutput.h"

#include <gtest/gtest.h>

TEST(TableOutput, csv_fields_are_quoted_only_when_they_must_be) {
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
        // The text already in out shows that the field is appended.
        std::string out = "x,";
        cli::AppendCsvField(out, c.field);
        EXPECT_EQ(out, "x," + c.written) << c.field;
    }
}
