#include "StrDiagnostics.h"
#include "uTarvStrIo.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace strio;
using Kind = Finding::Kind;

namespace {

struct Expected {
    long long line;
    Kind kind;
};

TEST(StrDiagnostics, one_fixture_per_kind_of_finding) {
    struct {
        const char* name;
        std::string in;
        std::vector<Expected> out;
    } cases[] = {
        {"clean file",
         "TXT\r\nNumStrings 2\r\nStringInfo\r\n\tID     \"a\"\r\n\tValue  \"b\"\r\nStringInfo\r\n\tID "
         "b\r\n\tValue  \"\x83\x65\"\r\n",
         {}},
        {"blank line after StringInfo", "StringInfo\n\nID a\nValue b\n", {{2, Kind::EntryDropped}}},
        {"StringInfo twice", "StringInfo\nStringInfo\nID a\nValue b\n", {{2, Kind::EntryDropped}}},
        {"ends after StringInfo", "StringInfo\n", {{2, Kind::EntryDropped}}},
        {"ends after ID", "StringInfo\nID a\n", {{3, Kind::EntryDropped}}},
        {"no Value line", "StringInfo\nID a\nText b\n", {{3, Kind::EntryDropped}}},
        {"keyword case",
         "stringinfo\nID a\nValue b\nStringInfo\nid a\nValue b\nStringInfo\nID a\nvalue b\n",
         {{1, Kind::KeywordCase}, {5, Kind::KeywordCase}, {9, Kind::KeywordCase}}},
        {"TAB after keyword",
         "StringInfo\nID\ta\nValue b\nStringInfo\nID a\nValue\tb\n",
         {{2, Kind::TabAfterKeyword}, {6, Kind::TabAfterKeyword}}},
        {"duplicate IDs, case ignored",
         "StringInfo\nID abc\nValue 1\nStringInfo\nID x\nValue 2\nStringInfo\nID ABC\nValue 3\n",
         {{2, Kind::DuplicateId}}},
        // ア (83 41) and ヂ (83 61) differ only in what would be a letter's case, were the second byte a letter.
        {"second bytes are no letters", "StringInfo\nID \x83\x41\nValue 1\nStringInfo\nID \x83\x61\nValue 2\n", {}},
        {"invalid bytes", "StringInfo\nID a\nValue \"\x81\x20\"\n", {{3, Kind::InvalidBytes}}},
        // The Japanese system reads these single bytes as characters (U+0080, U+F8F0-U+F8F3) and writes them back.
        {"single bytes of the system's code page", "StringInfo\nID a\nValue \x80\xA0\xFD\xFE\xFF\n", {}},
        {"unpaired quotes",
         "StringInfo\nID \"a\nValue \"b\"\"\nStringInfo\nID \"\"x\nValue c\n",
         {{2, Kind::UnpairedQuotes}, {3, Kind::UnpairedQuotes}, {5, Kind::UnpairedQuotes}}},
        {"text after the closing quote", "StringInfo\nID a\nValue \"b\" c\n", {{3, Kind::TextAfterQuote}}},
        {"line cut by 0x1A", "StringInfo\nID a\x1A zz\nValue b\n", {{2, Kind::CutByEofMark}}},
        {"bytes after the mark", "StringInfo\nID a\nValue b\n\x1AStringInfo\n", {{4, Kind::AfterEofMark}}},
        {"count mismatch", "TXT\nNumStrings 3\nStringInfo\nID a\nValue b\n", {{2, Kind::CountMismatch}}},
        {"count that is no number", "NumStrings x\n", {{1, Kind::CountMismatch}}},
        // あ in UTF-8 (E3 81 82) reads as a kanji and a lead byte without its second byte.
        {"saved as UTF-8", "StringInfo\nID a\nValue \xE3\x81\x82\n", {{1, Kind::SavedAsUtf8}, {3, Kind::InvalidBytes}}},
    };
    for (const auto& c : cases) {
        std::vector<Finding> found = DiagnoseStrText(c.in);
        std::vector<std::pair<long long, Kind>> got, want;
        for (const Finding& f : found)
            got.emplace_back(f.Line, f.What);
        for (const Expected& e : c.out)
            want.emplace_back(e.line, e.kind);
        EXPECT_EQ(got, want) << c.name;
        for (const Finding& f : found)
            EXPECT_FALSE(f.Message.empty()) << c.name;

        // The pass never changes what the reader takes from the same bytes.
        StrList before, after;
        LoadStrText(c.in, before);
        (void)DiagnoseStrText(c.in);
        LoadStrText(c.in, after);
        EXPECT_EQ(before, after) << c.name;
    }
}

TEST(StrDiagnostics, duplicate_lists_every_line_and_uses_the_given_key) {
    std::string in = "StringInfo\nID k\nValue 1\nStringInfo\nID K\nValue 2\nStringInfo\nID k\nValue 3\n";
    std::vector<Finding> f = DiagnoseStrText(in);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].Message, "ID「k」が 3 回あります（2, 5, 8 行目）");
    // A key that keeps case apart finds two spellings, one of them twice.
    f = DiagnoseStrText(in, [](std::string_view id, std::string& key) { key += id; });
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].Message, "ID「k」が 2 回あります（2, 8 行目）");
}

// A line cut by a second 0x1A is passed over inside an entry, and the reading goes on after it; the IDs are found
// again there for the message, not taken for empty ones.
TEST(StrDiagnostics, duplicates_after_a_line_cut_twice_by_0x1A_keep_their_id) {
    std::string in = "StringInfo\x1A\x1A\nStringInfo\nID k\nValue 1\nStringInfo\nID K\nValue 2\n";
    StrList read;
    LoadStrText(in, read);
    ASSERT_EQ(read.size(), 2u);
    std::vector<Finding> f = DiagnoseStrText(in);
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.back().What, Kind::DuplicateId);
    EXPECT_EQ(f.back().Message, "ID「k」が 2 回あります（3, 6 行目）");
}

TEST(StrDiagnostics, messages_name_the_entry_and_the_reason) {
    std::vector<Finding> f = DiagnoseStrText("TXT\nStringInfo\nID\ta\nValue b\n");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].Message, "StringInfo（2 行目）の項目は読み込まれません: ID の後ろが空白ではなくタブです");
    f = DiagnoseStrText("StringInfo\nID a\nValue b\n\x1A"
                        "abc");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].Message, "0x1A（EOF 記号）以降の 4 バイトは読まれません");
}

// The window stops the pass once the file has failed the format check; here the key function sets the flag when it
// meets the ID named, as another thread would at that point.
TEST(StrDiagnostics, a_stopped_pass_ends_with_no_findings) {
    const std::string in =
        "StringInfo\nID a\nValue 1\nStringInfo\nID b\nValue 2\nstringinfo\nStringInfo\nID a\nValue 3\n";
    for (const char* stopAt : {"", "b", "a"}) {
        std::atomic<bool> stop{false};
        int seen = 0;
        const std::vector<Finding> f = DiagnoseStrText(
            in,
            [&](std::string_view id, std::string& key) {
                // "a" stops at its second entry, the last: after the lines, before the duplicates are read again.
                if (id == stopAt && (id != "a" || ++seen == 2))
                    stop = true;
                key += id;
            },
            &stop);
        EXPECT_EQ(f.size(), *stopAt ? 0u : 2u) << stopAt;
    }
}

// Valid UTF-8 as the standard has it, each line whole, with one character outside ASCII at least; a Shift_JIS
// text that happens to hold a valid sequence is not taken for it.
TEST(StrDiagnostics, utf8_text_is_told_by_every_line_being_valid_utf8) {
    struct {
        const char* name;
        std::vector<std::string> lines;
        bool utf8;
    } cases[] = {
        {"two, three and four bytes", {"a \xC3\xA9", "\xE3\x81\x82", "\xF0\x9F\x98\x80 z"}, true},
        {"byte order mark alone", {"\xEF\xBB\xBFTXT"}, true},
        {"highest code point", {"\xF4\x8F\xBF\xBF"}, true},
        {"ASCII only", {"TXT", "StringInfo"}, false},
        {"nothing", {}, false},
        {"Shift_JIS Japanese", {"\x82\xA0"}, false},
        {"valid line, then Shift_JIS", {"\xC3\xA9", "\x83\x65"}, false},
        {"overlong", {"\xC0\x80"}, false},
        {"overlong three bytes", {"\xE0\x9F\xBF"}, false},
        {"surrogate", {"\xED\xA0\x80"}, false},
        {"past U+10FFFF", {"\xF4\x90\x80\x80"}, false},
        {"cut at the end of a line", {"\xE3\x81", "\x82"}, false},
        {"lone continuation byte", {"abcdefgh\x80"}, false},
        {"cut after eight ASCII bytes", {"abcdefgh\xE3"}, false},
    };
    for (const auto& c : cases) {
        Utf8Lines utf8;
        for (const std::string& line : c.lines)
            utf8.Add(line);
        EXPECT_EQ(utf8.SavedAsUtf8(), c.utf8) << c.name;
    }
}

} // namespace
