#include "RowFilter.h"

#include "AnsiCodePage.h"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <numeric>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace table;

namespace {

using Positions = std::vector<int>;

struct R {
    RowState state;
    const char* id; // UTF-8, stored as code page bytes
    const char* text;
    const char* prev;
};

ComparisonTable Table(const std::vector<R>& rows) {
    ComparisonTable table;
    for (const R& r : rows)
        table.Append(r.state, strio::ansi::FromUtf8(r.id), strio::ansi::FromUtf8(r.text),
                     strio::ansi::FromUtf8(r.prev));
    return table;
}

// ア is 83 41 and ス is 83 58: their second bytes are "A" and "X". イ is 83 43 ("C"). ＜ is 81 83, so "＜A" holds
// the bytes of ア one byte off a character boundary.
const ComparisonTable& Rows() {
    static const ComparisonTable table = Table({
        {RowState::Added, "IDS_OPEN", "ファイルを開く", ""},
        {RowState::Updated, "IDS_SAVE", "Save File", "Save"},
        {RowState::Identical, "IDS_ＦＵＬＬ", "全角ＡＢＣ", ""},
        {RowState::None, "IDS_CLOSE", "閉じる", ""},
        {RowState::Updated, "ids_help", "ヘルプ", "ﾍﾙﾌﾟ"},
        {RowState::Identical, "IDS_ICE", "アイス", ""},
        {RowState::None, "IDS_MARK", "＜A", ""},
    });
    return table;
}

struct SearchCase {
    const char* name;
    const char16_t* search;
    Positions expected;
};

// The search text as typed, in UTF-8, whether or not the code page has its characters.
std::string Utf8(const char16_t* text) {
    std::string out;
    icu::UnicodeString(text).toUTF8String(out);
    return out;
}

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << '"' << Utf8(c.search) << '"';
}

template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

class SearchText : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchText, keeps_rows_holding_it_with_case_ignored) {
    EXPECT_EQ(FilterRows(Rows(), {GetParam().search, std::nullopt}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchText,
    ::testing::Values(
        // Every row holds the empty text.
        SearchCase{"empty", u"", {0, 1, 2, 3, 4, 5, 6}}, SearchCase{"lower_case", u"save", {1}},
        SearchCase{"mixed_case_with_a_space", u"SAVE fILE", {1}},
        // Full-width letters fold among themselves and stay apart from ASCII ones.
        SearchCase{"full_width_lower_case", u"ａｂｃ", {2}}, SearchCase{"full_width_upper_case", u"ＡＢＣ", {2}},
        SearchCase{"ascii_for_full_width", u"abc", {}}, SearchCase{"full_width_in_an_id", u"ｆｕｌｌ", {2}},
        SearchCase{"kanji", u"開く", {0}},
        // The previous text is searched too.
        SearchCase{"previous_text", u"ﾍﾙﾌﾟ", {4}},
        // Second bytes of double-byte characters are no ASCII letters, and no match starts inside a character.
        SearchCase{"letter_after_a_double_byte_character", u"a", {1, 6}},
        SearchCase{"letter_only_as_a_second_byte", u"x", {}}, SearchCase{"letter_in_ids", u"c", {3, 5}},
        SearchCase{"katakana_never_off_a_character_boundary", u"ア", {5}},
        // A character that the code page lacks is in no row.
        SearchCase{"character_outside_the_code_page", u"é", {}},
        SearchCase{"emoji_outside_the_code_page", u"save\U0001F600", {}}),
    CaseName<SearchCase>);

struct StateCase {
    const char* name;
    std::optional<RowState> state;
    const char16_t* search;
    Positions expected;
};

void PrintTo(const StateCase& c, std::ostream* os) {
    *os << (c.state ? strio::ansi::ToUtf8(StateText(*c.state)) : std::string("any")) << " \"" << Utf8(c.search) << '"';
}

class StateChoice : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateChoice, keeps_rows_of_that_state) {
    EXPECT_EQ(FilterRows(Rows(), {GetParam().search, GetParam().state}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StateChoice,
                         ::testing::Values(StateCase{"any", std::nullopt, u"", {0, 1, 2, 3, 4, 5, 6}},
                                           StateCase{"added", RowState::Added, u"", {0}},
                                           StateCase{"updated", RowState::Updated, u"", {1, 4}},
                                           StateCase{"identical", RowState::Identical, u"", {2, 5}},
                                           StateCase{"none", RowState::None, u"", {3, 6}},
                                           // Both conditions must hold.
                                           StateCase{"updated_and_search", RowState::Updated, u"SAVE", {1}},
                                           StateCase{"identical_and_search", RowState::Identical, u"save", {}}),
                         CaseName<StateCase>);

TEST(RowFilter, is_on_with_a_search_text_or_a_state) {
    EXPECT_FALSE((RowFilter{}.IsOn()));
    EXPECT_TRUE((RowFilter{u"x", std::nullopt}.IsOn()));
    EXPECT_TRUE((RowFilter{u"", RowState::None}.IsOn()));
}

// A table large enough to be split between threads comes back whole, in display order.
TEST(RowFilter, large_table_keeps_display_order_across_its_parts) {
    ComparisonTable table;
    Positions expected;
    const std::string hit = strio::ansi::FromUtf8("当たりＨＩＴ");
    for (int i = 0; i < 200'001; ++i) {
        bool match = i % 7 == 0 || i == 100'000 || i == 200'000;
        table.Append(RowState::Identical, "ID" + std::to_string(i), match ? hit : std::string("HIT"));
        if (match)
            expected.push_back(i);
    }
    EXPECT_EQ(FilterRows(table, {u"ｈｉｔ", std::nullopt}), expected);
}

TEST(CaseBlindText, finds_itself_at_the_edges_of_a_text) {
    CaseBlindText search(u"ａＢ");
    EXPECT_TRUE(search.FoundIn(strio::ansi::FromUtf8("ａｂ")));
    EXPECT_TRUE(search.FoundIn(strio::ansi::FromUtf8("xxＡｂ")));
    EXPECT_FALSE(search.FoundIn(strio::ansi::FromUtf8("ａ")));
    EXPECT_FALSE(search.FoundIn(""));
    // A lead byte cut off at the end is no character.
    EXPECT_FALSE(search.FoundIn(strio::ansi::FromUtf8("ａ") + "\x82"));
}

// Long texts are scanned many bytes at a time: a match or a false one at every place of such a scan. 検 is 8C 9F,
// two bytes that both can start a character, so what precedes a candidate is a long run of such bytes.
TEST(CaseBlindText, decides_alike_at_every_offset_of_a_long_text) {
    const std::string tail(20, '.');
    const std::string kanji = strio::ansi::FromUtf8("検検検");
    const CaseBlindText ab(u"ａＢ");
    const CaseBlindText a(u"A");
    const CaseBlindText katakanaA(u"ア");
    for (int pad = 0; pad < 40; ++pad) {
        for (const std::string& before : {std::string(pad, '.'), std::string(pad, '.') + kanji}) {
            SCOPED_TRACE(testing::Message() << "offset " << before.size());
            EXPECT_TRUE(ab.FoundIn(before + strio::ansi::FromUtf8("ＡＢ") + tail));
            EXPECT_TRUE(ab.FoundIn(before + strio::ansi::FromUtf8("ａｂ")));
            EXPECT_FALSE(ab.FoundIn(before + strio::ansi::FromUtf8("ａＡ") + tail));
            EXPECT_TRUE(a.FoundIn(before + "a" + tail));
            EXPECT_FALSE(a.FoundIn(before + strio::ansi::FromUtf8("アイス") + tail));
            EXPECT_FALSE(katakanaA.FoundIn(before + strio::ansi::FromUtf8("＜A") + tail));
            EXPECT_TRUE(katakanaA.FoundIn(before + strio::ansi::FromUtf8("＜ア") + tail));
        }
    }
}

// Display positions: 0 none, 1 更新, 2 同一, 3 追加, 4 none, 5 更新.
const ComparisonTable& Changes() {
    static const ComparisonTable table = Table({{RowState::None, "a", "", ""},
                                                {RowState::Updated, "b", "", ""},
                                                {RowState::Identical, "c", "", ""},
                                                {RowState::Added, "d", "", ""},
                                                {RowState::None, "e", "", ""},
                                                {RowState::Updated, "f", "", ""}});
    return table;
}

struct StepCase {
    const char* name;
    Positions visible;
    int from;
    int next;
    int previous;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << "visible " << ::testing::PrintToString(c.visible) << ", from " << c.from;
}

class ChangeSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(ChangeSteps, go_to_the_nearest_visible_change_wrapping_around) {
    const StepCase& c = GetParam();
    EXPECT_EQ(NextChange(Changes(), c.visible, c.from), c.next);
    EXPECT_EQ(PreviousChange(Changes(), c.visible, c.from), c.previous);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangeSteps,
                         ::testing::Values(StepCase{"nothing_current", {0, 1, 2, 3, 4, 5}, -1, 1, 5},
                                           StepCase{"between_changes", {0, 1, 2, 3, 4, 5}, 2, 3, 1},
                                           StepCase{"first_change_wraps_back", {0, 1, 2, 3, 4, 5}, 1, 3, 5},
                                           StepCase{"last_change_wraps_forward", {0, 1, 2, 3, 4, 5}, 5, 1, 3},
                                           StepCase{"the_one_change_finds_itself", {0, 2, 3, 4}, 3, 3, 3},
                                           StepCase{"hidden_current_row", {0, 3, 5}, 4, 5, 3},
                                           StepCase{"hidden_row_wraps", {0, 2, 3}, 4, 3, 3},
                                           StepCase{"no_visible_change", {0, 2, 4}, 2, -1, -1},
                                           StepCase{"nothing_visible", {}, -1, -1, -1}),
                         CaseName<StepCase>);

TEST(ChangeSteps, without_a_filter_every_row_counts) {
    for (int from = -1; from < 6; ++from) {
        Positions all(6);
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(NextChange(Changes(), from), NextChange(Changes(), all, from)) << from;
        EXPECT_EQ(PreviousChange(Changes(), from), PreviousChange(Changes(), all, from)) << from;
    }
    EXPECT_EQ(NextChange(ComparisonTable{}, -1), -1);
}

} // namespace
