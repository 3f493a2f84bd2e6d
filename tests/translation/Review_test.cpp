#include "Review.h"

#include "AnsiCodePage.h"
#include "TextReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Sj(const std::string& utf8) {
    return strio::ansi::FromUtf8(utf8);
}

std::vector<std::string> Messages(const std::vector<translation::ReviewFinding>& findings) {
    std::vector<std::string> messages;
    for (const translation::ReviewFinding& f : findings)
        messages.push_back(f.Message);
    return messages;
}

struct TextCase {
    const char* original;
    const char* translated;
    std::vector<std::string> messages; // empty: the translation passes
    std::vector<std::string> tokens = {};
};

// Each check with a text that passes and one that fails. Texts are UTF-8 here and Shift_JIS bytes in the check.
TEST(Review, each_check_passes_a_faithful_text_and_names_what_differs) {
    const auto tokens = [](std::string missing, std::string added) {
        std::string m = "トークンが原文と違います（";
        if (!missing.empty())
            m += "足りない：" + missing;
        if (!missing.empty() && !added.empty())
            m += " ";
        if (!added.empty())
            m += "余分：" + added;
        return m + "）";
    };
    const TextCase cases[] = {
        {"%d 個", "%d items", {}},
        {"%d 個", "items", {tokens("「%d」", "")}},
        {"%d/%d", "%d", {tokens("「%d」", "")}}, // dropped once of two
        {"%d", "%d %d", {tokens("", "「%d」")}}, // doubled
        {"%1$s と %2$s", "%2$s and %1$s", {}},   // order is free
        {"%5.2f 秒", "%5.2f s", {}},
        {"%5.2f 秒", "%5.1f s", {tokens("「%5.2f」", "「%5.1f」")}},
        {"50%% 引き", "50%% off", {}},
        {"%%d", "%d", {tokens("「%%」", "「%d」")}}, // %% is no conversion
        {"50%オフ", "50% off", {}},                  // a space after % is text
        {"{0} 個", "{0} items", {}},
        {"{name} さん", "Mr. {nom}", {tokens("「{name}」", "「{nom}」")}},
        {"<b>太字</b>", "<b>bold</b>", {}},
        {"<color=#ff0000>赤</color>", "<color=#ff0000>red</color>", {}}, // a tag with attributes
        {"<color=#ff0000>赤</color>", "<color=red>red</color>", {tokens("「<color=#ff0000>」", "「<color=red>」")}},
        {"行<br/>次", "line<br>next", {tokens("「<br/>」", "「<br>」")}},
        {"一行目\\n二行目", "one\\ntwo", {}},
        {"一行目\\n二行目", "one two", {tokens("「\\n」", "")}},
        {"\\\"引用\\\"", "\"quote\"", {tokens("「\\\"」「\\\"」", "")}},
        {"A\tB", "AB", {tokens("「0x09」", "")}},
        // The second bytes of 表, ソ, ボ and マ are \, \, { and }: no escape, no placeholder.
        {"ボタン表示マ", "Show button", {}},
        {"ソ表{0}", "So {0}", {}},
        {"表示", "Show\\n", {tokens("", "「\\n」")}},
        {"\\c[1]勇者", "\\c[1]Hero", {}, {"\\\\c\\[\\d+\\]"}},
        {"\\c[1]勇者", "Hero", {tokens("「\\c[1]」", "")}, {"\\\\c\\[\\d+\\]"}}, // the user's code, not "\c"
        {"\\c[1]勇者", "Hero", {tokens("「\\c」", "")}},                         // without it: an escape
        {"【勇者】", "[Hero]", {tokens("「【」「】」", "")}, {"[【】]"}},
        {"　はい", "　Yes", {}},
        {"　はい", "Yes", {"先頭の空白が原文と違います"}},
        {"はい ", "Yes ", {}},
        {"はい", "Yes　", {"末尾の空白が原文と違います"}},
        {" はい ", "Yes", {"先頭の空白が原文と違います", "末尾の空白が原文と違います"}},
    };
    for (const TextCase& c : cases) {
        const translation::TokenRules rules(c.tokens);
        std::vector<translation::ReviewFinding> findings;
        translation::CheckTexts(Sj(c.original), Sj(c.translated), rules, 7, "ID", findings);
        EXPECT_EQ(Messages(findings), c.messages) << c.original << " / " << c.translated;
        for (const translation::ReviewFinding& f : findings) {
            EXPECT_EQ(f.Line, 7);
            EXPECT_EQ(f.Original, Sj(c.original));
            EXPECT_EQ(f.Translated, Sj(c.translated));
        }
    }
}

TEST(Review, a_pattern_that_does_not_compile_is_refused_with_its_error) {
    try {
        translation::TokenRules rules({"\\c\\[(\\d+"});
        FAIL() << "compiled";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("\\c\\[(\\d+"), std::string::npos) << e.what();
    }
}

TEST(Review, entries_are_paired_as_the_carry_pairs_them_and_each_gap_is_named) {
    using Kind = translation::ReviewFinding::Kind;
    const strio::StrList original = {
        {"ok", Sj("開く")}, {"copy", Sj("閉じる")}, {"same", "OK"},         {"empty", Sj("終了")},
        {"DUP", Sj("一")},  {"dup", Sj("二")},      {"gone", Sj("消えた")}, {"tok", Sj("%d 個")},
    };
    const strio::StrList translation = {
        {"OK", "Open"}, {"copy", Sj("閉じる")}, {"same", "OK"}, {"empty", ""},    {"dup", "One"},
        {"Dup", "Two"}, {"dup", "Three"},       {"new", "New"}, {"tok", "items"},
    };
    const std::vector<long long> originalLines = {4, 7, 10, 13, 16, 19, 22, 25};
    const std::vector<long long> translationLines = {4, 7, 10, 13, 16, 19, 22, 25, 28};
    const std::vector<translation::ReviewFinding> findings = translation::ReviewTranslation(
        original, originalLines, translation, translationLines, translation::TokenRules());
    struct Expected {
        long long line;
        Kind kind;
        std::string id;
    };
    const std::vector<Expected> expected = {
        {7, Kind::Untranslated, "copy"}, {13, Kind::Empty, "empty"}, {22, Kind::ExtraEntry, "dup"},
        {25, Kind::UnknownId, "new"},    {28, Kind::Tokens, "tok"},  {22, Kind::Missing, "gone"},
    };
    ASSERT_EQ(findings.size(), expected.size()) << ::testing::PrintToString(Messages(findings));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(findings[i].Line, expected[i].line) << i;
        EXPECT_EQ(findings[i].What, expected[i].kind) << i;
        EXPECT_EQ(findings[i].Id, expected[i].id) << i;
    }
    EXPECT_EQ(findings[5].Original, Sj("消えた"));
    EXPECT_EQ(findings[0].Message, "未翻訳です（原文と同じ）");
    EXPECT_EQ(findings[1].Message, "訳文が空です");
    EXPECT_EQ(findings[2].Message, "ID が原文より多くあります");
    EXPECT_EQ(findings[3].Message, "原文にない ID です");
    EXPECT_EQ(findings[5].Message, "翻訳にありません");
}

// The lines of the entries are those of the entries the reader reads, also where an entry is broken.
// Equal texts translated two ways, whatever their IDs: one finding per text, naming the line of each translation;
// a text translated alike everywhere, an untranslated copy and an entry without a translation find nothing.
TEST(Review, equal_texts_translated_differently_are_named_once_per_text) {
    const strio::StrList original = {{"a", Sj("はい")},   {"b", Sj("閉じる")}, {"c", Sj("はい")},
                                     {"d", Sj("閉じる")}, {"e", Sj("はい")},   {"f", Sj("閉じる")}};
    const strio::StrList translation = {{"a", "Yes"},   {"b", "Close"}, {"c", "Yes"},
                                        {"d", "Close"}, {"e", "Yeah"},  {"f", Sj("閉じる")}};
    const std::vector<long long> lines = {4, 7, 10, 13, 16, 19};
    const std::vector<translation::ReviewFinding> findings =
        translation::ReviewTranslation(original, lines, translation, lines, translation::TokenRules());
    ASSERT_EQ(findings.size(), 2u) << ::testing::PrintToString(Messages(findings));
    EXPECT_EQ(findings[0].What, translation::ReviewFinding::Kind::Untranslated);
    const translation::ReviewFinding& twoWays = findings[1];
    EXPECT_EQ(twoWays.What, translation::ReviewFinding::Kind::TwoWays);
    EXPECT_EQ(twoWays.Line, 4);
    EXPECT_EQ(twoWays.Id, "a");
    EXPECT_EQ(twoWays.Message, "同じ原文の訳が 2 通りあります（4 行, 16 行）");
    EXPECT_EQ(translation::KindText(twoWays.What), "訳の揺れ");
}

} // namespace
