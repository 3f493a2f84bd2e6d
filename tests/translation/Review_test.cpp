#include "Review.h"

#include "AnsiCodePage.h"
#include "TextReader.h"

#include <gtest/gtest.h>

#include <array>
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

// Texts are UTF-8 here and Shift_JIS bytes in the check.
void ExpectFindings(const std::vector<TextCase>& cases) {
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

std::string TokensDiffer(std::string missing, std::string added) {
    std::string m = "トークンが原文と違います（";
    if (!missing.empty())
        m += "足りない：" + missing;
    if (!missing.empty() && !added.empty())
        m += " ";
    if (!added.empty())
        m += "余分：" + added;
    return m + "）";
}

// Placeholders, escapes, control characters and the user's codes compare by kind and number; spaces at the ends.
TEST(Review, other_tokens_and_spaces_pass_a_faithful_text_and_name_what_differs) {
    const auto tokens = TokensDiffer;
    ExpectFindings({
        {"{0} 個", "{0} items", {}},
        {"{name} さん", "Mr. {nom}", {tokens("「{name}」", "「{nom}」")}},
        {"\\\"引用\\\"", "\"quote\"", {tokens("「\\\"」「\\\"」", "")}},
        {"A\tB", "AB", {tokens("「0x09」", "")}},
        // The second bytes of 表, ソ, ボ and マ are \, \, { and }: no escape, no placeholder.
        {"ボタン表示マ", "Show button", {}},
        {"ソ表{0}", "So {0}", {}},
        {"\\c[1]勇者", "\\c[1]Hero", {}, {"\\\\c\\[\\d+\\]"}},
        {"\\c[1]勇者", "Hero", {tokens("「\\c[1]」", "")}, {"\\\\c\\[\\d+\\]"}}, // the user's code, not "\c"
        {"\\c[1]勇者", "Hero", {tokens("「\\c」", "")}},                         // without it: an escape
        {"【勇者】", "[Hero]", {tokens("「【」「】」", "")}, {"[【】]"}},
        {"<b>%d</b>", "<b>%d</b>", {}, {"<b>%d</b>"}}, // the user's code hides what it holds
        {"　はい", "　Yes", {}},
        {"　はい", "Yes", {"先頭の空白が原文と違います"}},
        {"はい ", "Yes ", {}},
        {"はい", "Yes　", {"末尾の空白が原文と違います"}},
        {" はい ", "Yes", {"先頭の空白が原文と違います", "末尾の空白が原文と違います"}},
    });
}

// printf conversions as C reads them: plain ones take their arguments in order, numbered ones by number.
TEST(Review, printf_arguments_compare_by_place_and_type_as_c_reads_them) {
    ExpectFindings({
        {"%d 個", "%d items", {}},
        {"%d 個", "items", {"原文の %d が訳文にありません"}},
        {"%d/%d", "%d", {"原文の %d（2 番目の引数）が訳文にありません"}},
        {"%d", "%d %d", {"訳文の %d（2 番目の引数）は原文にありません"}},
        {"%s の %d", "%d of %s", {"引数の順序が違います：順序を変えるときは番号を付けてください（%2$d、%1$s）"}},
        {"%s: %d 件", "%d: %s", {"引数の順序が違います：順序を変えるときは番号を付けてください（%2$d、%1$s）"}},
        {"%s: %d 件", "%2$d: %1$s", {}},
        {"%s: %d 件", "%2$s: %1$d", {"%1$d の型が違います（原文 %s）", "%2$s の型が違います（原文 %d）"}},
        {"%1$s と %2$s", "%2$s and %1$s", {}},
        {"%2$s の %1$s", "%s of %s", {}}, // numbered where the original is plain, and the reverse
        {"'%s' のリリース '%s'", "release '%2$s' of '%1$s'", {}},
        {"%1$s: %1$s", "%s: %s", {"訳文の %s（2 番目の引数）は原文にありません"}},
        {"%s が %d 回", "%s %s times", {"%s（2 番目の引数）の型が違います（原文 %d）"}},
        {"%s が %d 回", "%s %c times", {"%c（2 番目の引数）の書式が違います（原文 %d）"}}, // %c reads an int
        {"%d 個", "%i items", {}}, // one type, and the length forms C reads alike
        {"%lld 個", "%qd items", {}},
        {"%I64d 個", "%lld items", {}},
        {"%5.2lf 秒", "%5.2f s", {}},
        {"%ls", "%S", {}},
        {"%I32d 個", "%d items", {}},
        {"%zu 個", "%Iu items", {}}, // MSVC's size length
        {"%Id 個", "%zd items", {}},
        {"%d 個", "%Id items", {}}, // glibc's locale digits
        {"%Iu 個", "%lu items", {"%lu の型が違います（原文 %Iu）"}},
        {"%x 個", "%Ix items", {"%Ix の型が違います（原文 %x）"}}, // glibc's flag is for decimals only
        {"%n 個", "%hn items", {"%hn の型が違います（原文 %n）"}}, // pointers to another type
        {"%hhn 個", "%hn items", {"%hn の型が違います（原文 %hhn）"}},
        {"%ld 個", "%lld items", {"%lld の型が違います（原文 %ld）"}},
        {"%zu 個", "%u items", {"%u の型が違います（原文 %zu）"}},
        {"%d 個", "%u items", {"%u の型が違います（原文 %d）"}},
        {"%5.2f 秒", "%5.2f s", {}},
        {"%5.2f 秒", "%5.1f s", {"%5.1f の書式が違います（原文 %5.2f）"}},
        {"%-5s|", "%5s|", {"%5s の書式が違います（原文 %-5s）"}},
        {"%'d 円", "%d yen", {}}, // grouping is the locale's
        {"%*d 行", "%*d rows", {}},
        {"%.*f 秒",
         "%f s",
         {"%f（1 番目の引数）の型が違います（原文 %.*f の *）", "原文の %.*f（2 番目の引数）が訳文にありません"}},
        {"<%2$s> %1$s", "%s <%s>", {}},
        {"<破損: %14ld>", "<corrupt: %14ld>", {}}, // no tag, and the conversion in it is read
        {"<破損: %14ld>", "<corrupt: %14d>", {"%14d の型が違います（原文 %14ld）"}},
        {"%<PRIu64> バイト", "%1$<PRIu64> bytes", {}}, // gettext's <inttypes.h> directives
        {"%<PRIu64> バイト", "%<PRId64> bytes", {"%<PRId64> の型が違います（原文 %<PRIu64>）"}},
        {"%s: %m", "%1$s: %2$m", {}},
        {"%s: %m", "%s", {"%m の数が原文と違います（原文 1 個、訳文 0 個）"}},
        {"%s と %d", "%2$d and %s", {"番号付きの引数と番号なしの引数が混ざっています：すべてに番号を付けてください"}},
        {"<a href=\"%s\">リンク</a>", "<a href=\"%1$s\">link</a>", {}},
        {"<a href=\"%s\">リンク</a>",
         "<a href=\"%d\">link</a>",
         {"%d の型が違います（原文 %s）",
          "タグが原文と違います（足りない：「<a href=\"%s\">」 余分：「<a href=\"%d\">」）"}},
        {"50%% 引き", "50%% off", {}},
        {"%%d", "%d", {"訳文の %d は原文にありません"}},            // "%%" is a percent sign
        {"50%オフ", "50% off", {}},                                 // a space after "%" is text
        {"%s を開く", "Open %y", {"原文の %s が訳文にありません"}}, // no conversion of C
    });
}

// Tags are markup as HTML and the game markup write it, compared as elements; other angle brackets are text.
TEST(Review, tags_compare_as_elements_and_other_angle_brackets_are_text) {
    ExpectFindings({
        {"<b>太字</b>", "<b>bold</b>", {}},
        {"<b>太字</b>", "</b>bold<b>", {"タグの順序が違います：「</b>」は「<b>」の後に置いてください"}},
        {"<b><i>太字</i></b>",
         "<b><i>bold</b></i>",
         {"タグの入れ子が原文と違います：原文（<b><i></i></b>）と同じに入れ子にしてください"}},
        {"<b>a</b><i>b</i>", "<i>b</i><b>a</b>", {}}, // whole elements change places
        {"<B>太字</B>", "<b>bold</b>", {}},
        {"<color=#ff0000>赤</color>", "<color=#ff0000>red</color>", {}},
        {"<color=red>赤</color>", "red", {"タグが原文と違います（足りない：「<color=red>」「</color>」）"}},
        {"<color=#ff0000>赤</color>",
         "<color=red>red</color>",
         {"タグが原文と違います（足りない：「<color=#ff0000>」 余分：「<color=red>」）"}},
        {"<font size=\"3\">字</font>", "<font size='3'>text</font>", {}},
        {"<img src=\"a.png\" alt=\"猫\">", "<img alt=\"cat\" src=\"a.png\">", {}}, // alt is translated
        {"<img SRC=\"a.png\" ALT=\"猫\">", "<img alt=\"cat\" src=\"a.png\">", {}}, // names in either case
        {"<img src=\"A.png\">",
         "<img src=\"a.png\">",
         {"タグが原文と違います（足りない：「<img src=\"A.png\">」 余分：「<img src=\"a.png\">」）"}},
        {"<image/>を追加", "Add <image />", {}},
        {"行<br/>次", "line<br>next", {"タグが原文と違います（足りない：「<br/>」 余分：「<br>」）"}},
        {"‹不明>", "<unknown>", {}}, // a bracketed word that is the whole text names a thing
        {"<unknown>", "<不明>", {}},
        {"<標準入力> を読めません", "cannot read <standard input>", {}},
        {"<file> を開けません", "cannot open <ファイル>", {}}, // a word translated in its brackets
        {"<file> を開けません", "cannot open the file", {"タグが原文と違います（足りない：「<file>」）"}},
        {"一<br>二", "one <改行> two", {"タグが原文と違います（足りない：「<br>」）"}},
        {"<%s> に報告", "Report to %s", {}},
        {"a < b > c", "a < b > c", {}},
    });
}

// Line breaks: as many of each form; at the start and the end of the text, as many as the original has there.
TEST(Review, line_breaks_keep_their_number_and_the_ends_of_the_text) {
    ExpectFindings({
        {"行です\\n", "line\\n", {}},
        {"行です\\n",
         "\\nline",
         {"先頭の改行が原文と違います（原文 0 個、訳文 1 個）：原文と同じ数の改行で始めてください",
          "末尾の改行が原文と違います（原文 1 個、訳文 0 個）：原文と同じ数の改行で終えてください"}},
        {"\\n\\n見出し", "\\n\\nHeading", {}},
        {"行です\\n\\n",
         "a\\nline\\n",
         {"末尾の改行が原文と違います（原文 2 個、訳文 1 個）：原文と同じ数の改行で終えてください"}},
        {"一行目\\n二行目\\n三行目", "one\\n\\ntwo three", {}}, // inside, only the number counts
        {"一行目\\n二行目", "one two", {"改行「\\n」の数が原文と違います（原文 1 個、訳文 0 個）"}},
        {"一\n二",
         "one\\ntwo",
         {"改行「\\n」の数が原文と違います（原文 0 個、訳文 1 個）",
          "改行文字の数が原文と違います（原文 1 個、訳文 0 個）"}},
        {"一\r\n二\r\n", "one\r\ntwo\n", {}},
        {"一\n",
         "\none",
         {"先頭の改行が原文と違います（原文 0 個、訳文 1 個）：原文と同じ数の改行で始めてください",
          "末尾の改行が原文と違います（原文 1 個、訳文 0 個）：原文と同じ数の改行で終えてください"}},
        {"表示", "Show\\n", {"改行「\\n」の数が原文と違います（原文 0 個、訳文 1 個）"}},
    });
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

// A text left as its original is, as pofilter's unchanged finds it, but never a text without letters beside its
// tokens, nor the very same text where nothing has an upper case.
TEST(Review, a_text_left_as_its_original_is_unchanged_where_it_says_something_to_translate) {
    struct Case {
        const char* original;
        const char* translated;
        bool unchanged;
    };
    const Case cases[] = {
        {"Open file", "Open file", true},
        {"Open file", " open File　", true}, // letter case and the spaces at the ends
        {"File", "File", true},              // one word too, as pofilter has it
        {"OK", "ok", true},
        {"設定", "設定 ", true}, // either way: a Japanese text left in a translation
        {"設定", "設定", true},
        {"OK", "OK", false}, // nothing has an upper case
        {"HP %d/%d", "HP %d/%d", false},
        {"%s (%d)", "%s (%d)", false}, // no letters beside the tokens
        {"<b>%s</b>\\n", "<b>%s</b>\\n", false},
        {"{0}: 100%", "{0}: 100%", false},
        {"x", "x", false}, // one character
        {"Open file", "Open files", false},
        {"Open file", "ファイルを開く", false},
        {"アbc", "ヂbc", false}, // the second bytes of ア and ヂ are "A" and "a"
        {"", "", false},
    };
    const translation::TokenRules rules;
    for (const Case& c : cases)
        EXPECT_EQ(translation::IsUnchanged(Sj(c.original), Sj(c.translated), rules), c.unchanged)
            << c.original << " / " << c.translated;
    // The user's codes are tokens too.
    EXPECT_TRUE(translation::IsUnchanged("\\c[Red]", "\\c[Red]", rules));
    EXPECT_FALSE(translation::IsUnchanged("\\c[Red]", "\\c[Red]", translation::TokenRules({"\\\\c\\[\\w+\\]"})));
}

// Japanese letters in an English translation: a file-level decision (the other translated texts hold none, or one
// in fifty), then a finding for each entry that holds them where its original does too.
TEST(Review, japanese_left_in_a_translation_without_japanese_is_named_by_its_phrases) {
    using Kind = translation::ReviewFinding::Kind;
    struct Case {
        std::size_t english;  // entries translated without Japanese letters
        std::size_t japanese; // entries with "設定" left in their translations
        bool named;
    };
    // A file full of kanji and kana (a Japanese or a Chinese translation) gets none.
    const Case cases[] = {{3, 1, true}, {2, 1, false}, {100, 3, true}, {100, 4, false}, {2, 30, false}, {0, 5, false}};
    for (const Case& c : cases) {
        strio::StrList original, translation;
        for (std::size_t i = 0; i < c.english + c.japanese; ++i) {
            const std::string id = "ID" + std::to_string(i);
            const std::string n = std::to_string(i);
            original.push_back({id, Sj("設定メニュー" + n + "を開く")});
            translation.push_back({id, Sj(i < c.english ? "Open the settings menu " + n : "Open the 設定 menu " + n)});
        }
        std::size_t named = 0;
        for (const translation::ReviewFinding& f :
             translation::ReviewTranslation(original, {}, translation, {}, translation::TokenRules())) {
            EXPECT_EQ(f.What, Kind::LeftInJapanese);
            EXPECT_EQ(f.Message, "訳文に日本語が残っています（「設定」）");
            ++named;
        }
        EXPECT_EQ(named, c.named ? c.japanese : 0) << c.english << " / " << c.japanese;
    }

    // Copies and empty texts do not count; an original without Japanese letters gave the translation none.
    strio::StrList original, translation;
    for (int i = 0; i < 100; ++i) {
        original.push_back({"item" + std::to_string(i), Sj("項目" + std::to_string(i))});
        translation.push_back({"item" + std::to_string(i), "Item " + std::to_string(i)});
    }
    const std::vector<std::array<std::string, 3>> rows = {
        {"d", "設定を保存", "設定を保存"},
        {"e", "次の画面へ", "次の画面へ"},
        {"f", "戻る", ""},
        {"g", "Start", "Start"},
        {"h", "Version", "バージョン"},
        {"i", "設定メニュー", "設定 menu"},
        {"j", "ファイル・メニュー", "ファイル・menu"},
    };
    for (const auto& [id, o, t] : rows) {
        original.push_back({id, Sj(o)});
        translation.push_back({id, Sj(t)});
    }
    const std::vector<translation::ReviewFinding> findings =
        translation::ReviewTranslation(original, {}, translation, {}, translation::TokenRules());
    std::vector<std::pair<Kind, std::string>> got;
    for (const translation::ReviewFinding& f : findings)
        got.emplace_back(f.What, f.Id);
    const std::vector<std::pair<Kind, std::string>> expected = {
        {Kind::Untranslated, "d"}, {Kind::Untranslated, "e"},   {Kind::Empty, "f"},
        {Kind::Unchanged, "g"},    {Kind::LeftInJapanese, "i"}, {Kind::LeftInJapanese, "j"},
    };
    EXPECT_EQ(got, expected) << ::testing::PrintToString(Messages(findings));
    EXPECT_EQ(findings.back().Message, "訳文に日本語が残っています（「ファイル」）");
    EXPECT_EQ(translation::KindText(Kind::Unchanged), "原文のまま");
    EXPECT_EQ(translation::KindText(Kind::LeftInJapanese), "訳し残し");
}

} // namespace
