#include "uSubProc.h"

#include <gtest/gtest.h>

using namespace strio;

namespace {

struct Case2 {
    std::string in;
    std::string out;
};

TEST(Unquote, every_row_and_example_of_the_rules) {
    const Case2 cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"\"abc\"", "abc"},
        {"\"He said \"\"hi\"\"\"", "He said \"hi\""},
        {"\"\"", ""},
        {"\"a\" b", "a"},
        {"\"\"x", "\"\"x"},
        {"\"abc", "\"abc"},
        {"\"", ""},
        {"\"ab\"\"", "ab"},
        {"\"\"\"\"", "\""},
        {"\"\"\"", ""},
        {" \"a\"", " \"a\""},
        // A double-byte character whose second byte is 0x5C or 0x7C stays whole.
        {"\"\x95\x5C\x8E\xA6\"", "\x95\x5C\x8E\xA6"},
        // A lead byte before a quotation mark does not swallow it.
        {"\"\x81\"x", "\x81"},
    };
    std::string out = "left over";
    for (const auto& c : cases) {
        EXPECT_EQ(UnquoteStr(c.in), c.out) << "input: " << c.in;
        UnquoteStr(c.in, out); // into a buffer that held the case before
        EXPECT_EQ(out, c.out) << "input: " << c.in;
    }
}

TEST(Quote, doubles_every_quotation_mark) {
    EXPECT_EQ(QuoteStr(""), "\"\"");
    EXPECT_EQ(QuoteStr("He said \"hi\""), "\"He said \"\"hi\"\"\"");
    EXPECT_EQ(QuoteStr("\""), "\"\"\"\"");
    for (std::string s : {"", "a", "\"", "\"\"x", "a\"b\"", "\x83\x65\x83\x58\x83\x67"})
        EXPECT_EQ(UnquoteStr(QuoteStr(s)), s);
}

TEST(Trim, removes_control_bytes_and_spaces_at_both_ends_only) {
    EXPECT_EQ(Trim(std::string("\t\x01 a b\0 \x1f", 9)), "a b");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(Trim("\x81\x40x\x81\x40"), "\x81\x40x\x81\x40"); // the ideographic space stays
}

TEST(Keywords, begins_and_equals_with_and_without_case) {
    EXPECT_TRUE(BeginsWithKeyword("Identifier", "ID", Case::Ignore));
    EXPECT_TRUE(BeginsWithKeyword("values", "Value", Case::Ignore));
    EXPECT_FALSE(BeginsWithKeyword("I", "ID", Case::Ignore));
    EXPECT_FALSE(BeginsWithKeyword("id x", "ID ", Case::Sensitive));
    EXPECT_TRUE(BeginsWithKeyword("ID x", "ID ", Case::Sensitive));
    EXPECT_FALSE(BeginsWithKeyword("ID\tx", "ID ", Case::Sensitive));
    EXPECT_TRUE(EqualsKeyword("stringinfo", "StringInfo", Case::Ignore));
    EXPECT_FALSE(EqualsKeyword("stringinfo", "StringInfo", Case::Sensitive));
    EXPECT_FALSE(EqualsKeyword("StringInfo2", "StringInfo", Case::Ignore));
}

TEST(ExtractKeyValue, takes_the_trimmed_unquoted_text_after_the_first_space) {
    const Case2 cases[] = {
        {"ID     \"IDS_X\"", "IDS_X"},
        {"  ID   IDS_X  ", "IDS_X"},
        {"Value  \"He said \"\"hi\"\"\"", "He said \"hi\""},
        {"Value  \"  padded  \"", "  padded  "},
        {"Value \"a\" b", "a"},
        {"ID", ""},
        {"Value", ""},
        {"ID\tX", ""},
        {"Value  \"\"", ""},
        {"Value  a=b=c", "a=b=c"},
        {"Value  \"cut", "\"cut"},
        {"Value  \x83\x65\x83\x58\x83\x67", "\x83\x65\x83\x58\x83\x67"},
        // Bytes that are no CP932 character pass through unchanged.
        {"Value  \"\x81\x7F\xFF\"", "\x81\x7F\xFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractKeyValue(c.in), c.out) << "input: " << c.in;
    // One buffer through all the cases, forwards and backwards, as the reader uses it: nothing of the text
    // before stays.
    std::string value = "left over";
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const auto& c = cases[pass == 0 ? i : std::size(cases) - 1 - i];
            ExtractKeyValue(c.in, value);
            EXPECT_EQ(value, c.out) << "input: " << c.in;
        }
}

TEST(ExtractKeyValue, gives_the_encoding_a_round_trip_through_unicode_gives) {
    // NEC-selected IBM extension 0xED40 and IBM extension 0xFA5C are the same character (U+7E8A).
    std::string a = ExtractKeyValue("Value  \"\xED\x40\"");
    std::string b = ExtractKeyValue("Value  \"\xFA\x5C\"");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 2u);
}

} // namespace
