#include "TextDiff.h"

#include "AnsiCodePage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace table;

namespace {

using Runs = std::vector<std::pair<int, int>>;

struct Case {
    const char* name;
    const char* previous; // UTF-8, diffed as code page bytes
    const char* current;
    Runs previousRuns;
    Runs currentRuns;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << '"' << c.previous << "\" -> \"" << c.current << '"';
}

class TextDiffCases : public ::testing::TestWithParam<Case> {};

TEST_P(TextDiffCases, marks_what_changed_in_characters) {
    const Case& c = GetParam();
    DiffMarks marks = DiffTexts(strio::ansi::FromUtf8(c.previous), strio::ansi::FromUtf8(c.current));
    EXPECT_EQ(marks.Previous, c.previousRuns);
    EXPECT_EQ(marks.Current, c.currentRuns);
}

// Offsets count characters, not bytes: "画面の" is three characters and six bytes.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TextDiffCases,
    ::testing::Values(Case{"identical", "画面の左上", "画面の左上", {}, {}},
                      Case{"one_japanese_character_replaced", "画面の左上", "画面の右上", {{3, 1}}, {{3, 1}}},
                      Case{"text_appended", "保存", "保存しました", {}, {{2, 4}}},
                      Case{"text_removed", "保存しました", "保存", {{2, 4}}, {}},
                      Case{"everything_replaced", "OK", "キャンセル", {{0, 2}}, {{0, 5}}},
                      Case{"adjacent_changes_form_one_run", "abcdef", "abXYef", {{2, 2}}, {{2, 2}}},
                      Case{"separate_changes_stay_apart",
                           "赤いボタンと青い枠",
                           "白いボタンと黒い枠",
                           {{0, 1}, {6, 1}},
                           {{0, 1}, {6, 1}}},
                      Case{"insertion_between_mixed_text", "File を開く", "File 1 を開く", {}, {{5, 2}}},
                      Case{"from_empty", "", "新規", {}, {{0, 2}}}, Case{"to_empty", "削除", "", {{0, 2}}, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(TextDiff, a_byte_that_is_no_character_counts_as_one) {
    // The lone lead byte at the end decodes to U+FFFD.
    DiffMarks marks = DiffTexts("\x81\x40"
                                "a\x81",
                                "\x81\x40"
                                "b\x81");
    EXPECT_EQ(marks.Previous, (Runs{{1, 1}}));
    EXPECT_EQ(marks.Current, (Runs{{1, 1}}));
}

TEST(TextDiff, decoded_texts_give_the_same_marks) {
    EXPECT_EQ(DiffUtf16(u"画面の左上", u"画面の右上"),
              DiffTexts(strio::ansi::FromUtf8("画面の左上"), strio::ansi::FromUtf8("画面の右上")));
}

// A long text with two small edits far apart is still diffed exactly.
TEST(TextDiff, long_text_with_few_edits_is_marked_exactly) {
    std::string filler(800, 'x');
    std::string previous = filler + "a" + filler + "b" + filler;
    std::string current = filler + "A" + filler + "B" + filler;
    DiffMarks marks = DiffTexts(previous, current);
    EXPECT_EQ(marks.Previous, (Runs{{800, 1}, {1601, 1}}));
    EXPECT_EQ(marks.Current, (Runs{{800, 1}, {1601, 1}}));
}

// Two long texts that differ throughout would take the diff far too long: the middle between the common start and
// the common end is marked whole, whether a count of the edits shows them too many or the texts are too long to
// count.
TEST(TextDiff, long_texts_that_differ_throughout_mark_the_middle) {
    for (std::size_t length : {200u, 5000u}) {
        auto bracketed = [](std::size_t n, char16_t c) {
            std::u16string text(n + 2, c);
            text.front() = u'[';
            text.back() = u']';
            return text;
        };
        std::u16string previous = bracketed(length, u'あ');
        std::u16string current = bracketed(length * 4 / 5, u'い');
        DiffMarks marks = DiffUtf16(previous, current);
        EXPECT_EQ(marks.Previous, (Runs{{1, static_cast<int>(length)}})) << length;
        EXPECT_EQ(marks.Current, (Runs{{1, static_cast<int>(length * 4 / 5)}})) << length;
    }
}

TEST(TextDiff, surrogate_pairs_are_marked_whole) {
    DiffMarks marks = DiffUtf16(u"a\U0001F600b", u"a\U0001F601b");
    EXPECT_EQ(marks.Previous, (Runs{{1, 2}}));
    EXPECT_EQ(marks.Current, (Runs{{1, 2}}));
}

} // namespace
