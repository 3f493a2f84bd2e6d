/*
 * Checks how an existing translation is taken over to a newer original: a row keeps its
 * translation where its text still equals that of the version translated, and otherwise is written
 * with its own text and listed as to do. Small cases build a table by merging versions in turn,
 * pass it with the translated version and the translation to CarryTranslation, and compare
 * entries, to-do rows and counts as readable strings. Further tests cover the warnings, the
 * Japanese letter check, and order and progress. The last one compares 30,000 entries with a
 * simple second implementation of the rule.
 */
#include "Carry.h"

#include "AnsiCodePage.h"
#include "Entries.h"
#include "LocaleKey.h"
#include "SortProc.h"
#include "StrGenerator.h"
#include "TranslationPairs.h"

#include <gtest/gtest.h>

#include <unordered_map>

using namespace table;
using namespace translation;

namespace {

using tabletest::Entries;
using tabletest::List;

using tabletest::Packed;

// The table after merging the versions of the original in turn.
ComparisonTable Merged(const std::vector<Entries>& versions) {
    ComparisonTable rows;
    // Order matters: each merge compares with what the earlier ones left, and rows missing from
    // the last version stay in the table without a state.
    for (const Entries& version : versions)
        MergeStrings(rows, List(version));
    return rows;
}

// "ID=text" per entry written, in UTF-8.
std::vector<std::string> Written(const CarriedTranslation& carried) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < carried.Entries.size(); ++i)
        out.push_back(strio::ansi::ToUtf8(carried.Entry(i).Id) + "=" + strio::ansi::ToUtf8(carried.Entry(i).Text));
    return out;
}

// "ID:former translation" (or "ID:-" for none) per row still to translate, in UTF-8.
std::vector<std::string> Todo(const ComparisonTable& rows, const strio::PackedStrList& old,
                              const CarriedTranslation& c) {
    std::vector<std::string> out;
    for (const TodoRow& t : c.Todo)
        out.push_back(strio::ansi::ToUtf8(rows.at(t.Row).Id) + ":" +
                      (t.Translation == TodoRow::kNone ? "-" : strio::ansi::ToUtf8(old[t.Translation].Text)));
    return out;
}

struct CarryCase {
    const char* name;
    std::vector<Entries> versions; // merged in turn; the last is the new original
    // Decides whether a row is carried, not the state the table shows. With "Open", "Open file",
    // "Open file" merged and "Open" here, the last merge changed nothing, yet the row is to do
    // since "Open file" is not what was translated.
    Entries original;              // the version the translation was made from
    Entries translation;
    std::vector<std::string> written; // in number order
    std::vector<std::string> todo;
};

// Between the two versions SAME stays and is translated, CHG gets another text, GONE is dropped,
// NEW is added, and BARE stays but has no translation in the cases below.
const Entries kOld{{"SAME", "Open"}, {"CHG", "Close"}, {"GONE", "Quit"}, {"BARE", "Help"}};
const Entries kNew{{"SAME", "Open"}, {"CHG", "Close all"}, {"NEW", "Save"}, {"BARE", "Help"}};
// KEPT changes in the second version and stays so, BACK changes and returns to its first text,
// STAY never changes. Which of KEPT and BACK is carried into the third version thus depends on the
// version translated.
const Entries kV1{{"KEPT", "Open"}, {"BACK", "Save"}, {"STAY", "Quit"}};
const Entries kV2{{"KEPT", "Open file"}, {"BACK", "Save as"}, {"STAY", "Quit"}};
const Entries kV3{{"KEPT", "Open file"}, {"BACK", "Save"}, {"STAY", "Quit"}};
const Entries kTrV1{{"KEPT", "開く"}, {"BACK", "保存"}, {"STAY", "終了"}};
const Entries kTrV2{{"KEPT", "ファイルを開く"}, {"BACK", "名前を付けて保存"}, {"STAY", "終了"}};

// A row to do appears in both expected lists: in the first case CHG is written as "Close all", the
// new original's text, and listed with "閉じる", its former translation, as a help to the translator.
const CarryCase kCases[] = {
    {"carried, changed, new, unchanged without translation, gone",
     {kOld, kNew},
     kOld,
     {{"SAME", "開く"}, {"CHG", "閉じる"}, {"GONE", "終了"}},
     // Rows in number order: BARE, CHG, GONE (no state: not written), SAME, NEW.
     {"BARE=Help", "CHG=Close all", "SAME=開く", "NEW=Save"},
     {"BARE:-", "CHG:閉じる", "NEW:-"}},
    {"the new version merged twice carries nothing stale",
     {{{"IDS_X", "Open"}}, {{"IDS_X", "Open file"}}, {{"IDS_X", "Open file"}}},
     {{"IDS_X", "Open"}},
     {{"IDS_X", "開く"}},
     {"IDS_X=Open file"},
     {"IDS_X:開く"}},
    {"three versions, the translation of the second: kept since then is carried, changed back is to do",
     {kV1, kV2, kV3},
     kV2,
     kTrV2,
     {"BACK=Save", "KEPT=ファイルを開く", "STAY=終了"},
     {"BACK:名前を付けて保存"}},
    {"three versions, the translation of the first: changed back is carried, changed since is to do",
     {kV1, kV2, kV3},
     kV1,
     kTrV1,
     {"BACK=保存", "KEPT=Open file", "STAY=終了"},
     {"KEPT:開く"}},
    {"an ID that the translation's original lacks is to do; a translation of it goes with nothing",
     {{{"A", "x"}}, {{"A", "x"}, {"B", "y"}}},
     {{"A", "x"}},
     {{"A", "エー"}, {"B", "ビー"}},
     {"A=エー", "B=y"},
     {"B:-"}},
    {"an ID in another letter case matches; the row's spelling is written",
     {{{"Menu_Open", "Open"}}, {{"Menu_Open", "Open"}}},
     {{"menu_open", "Open"}},
     {{"MENU_OPEN", "開く"}},
     {"Menu_Open=開く"},
     {}},
    {"full-width letters are another ID",
     {{{"ＩＤ", "x"}}, {{"ＩＤ", "x"}}},
     {{"ＩＤ", "x"}},
     {{"ID", "訳"}},
     {"ＩＤ=x"},
     {"ＩＤ:-"}},
    {"an ID twice takes its translations in turn: none lost, none used twice",
     {{{"DUP", "a"}, {"DUP", "b"}}, {{"DUP", "a"}, {"DUP", "b"}}},
     {{"DUP", "a"}, {"DUP", "b"}},
     {{"DUP", "最初"}, {"DUP", "二番目"}},
     {"DUP=最初", "DUP=二番目"},
     {}},
    {"an ID three times with two translations: the third is to do",
     {{{"DUP", "a"}, {"DUP", "b"}, {"DUP", "c"}}, {{"DUP", "a"}, {"DUP", "b"}, {"DUP", "c"}}},
     {{"DUP", "a"}, {"DUP", "b"}, {"DUP", "c"}},
     {{"dup", "一"}, {"DUP", "二"}},
     {"DUP=一", "DUP=二", "DUP=c"},
     {"DUP:-"}},
    {"rows of one ID find the original's entry with their own text, wherever it stands",
     {{{"DUP", "b"}, {"DUP", "a"}}, {{"DUP", "b"}, {"DUP", "a"}}},
     {{"DUP", "a"}, {"DUP", "b"}},
     {{"DUP", "エー"}, {"DUP", "ビー"}},
     {"DUP=ビー", "DUP=エー"}, // in the new original's order: b, then a
     {}},
    {"an ID twice with the same text takes both translations in number order",
     {{{"DUP", "same"}, {"DUP", "same"}}, {{"DUP", "same"}, {"DUP", "same"}}},
     {{"DUP", "same"}, {"DUP", "same"}},
     {{"DUP", "一"}, {"DUP", "二"}},
     {"DUP=一", "DUP=二"},
     {}},
    {"rows of one ID in two letter cases are one ID twice",
     {{{"K", "x"}, {"k", "x"}}, {{"K", "x"}, {"k", "x"}}},
     {{"K", "x"}, {"k", "x"}},
     {{"k", "一"}, {"K", "二"}},
     {"K=一", "k=二"},
     {}},
    {"untranslated copies and empty texts are to do; copies without Japanese letters are translations",
     {{{"JA", "開く"}, {"KANA", "ｶﾅ"}, {"OK", "OK"}, {"STAR", "★"}, {"EMPTY", "Help"}, {"NONE", ""}}},
     {{"JA", "開く"}, {"KANA", "ｶﾅ"}, {"OK", "OK"}, {"STAR", "★"}, {"EMPTY", "Help"}, {"NONE", ""}},
     {{"JA", "開く"}, {"KANA", "ｶﾅ"}, {"OK", "OK"}, {"STAR", "★"}, {"EMPTY", ""}, {"NONE", ""}},
     {"EMPTY=Help", "JA=開く", "KANA=ｶﾅ", "NONE=", "OK=OK", "STAR=★"},
     {"EMPTY:", "JA:開く", "KANA:ｶﾅ"}},
    {"an empty translation leaves everything to translate",
     {kOld, kNew},
     kOld,
     {},
     {"BARE=Help", "CHG=Close all", "SAME=Open", "NEW=Save"},
     {"BARE:-", "CHG:-", "SAME:-", "NEW:-"}},
    {"an ID holding = is carried whole",
     {{{"a=b", "x"}}, {{"a=b", "x"}}},
     {{"a=b", "x"}},
     {{"a=b", "訳=も"}},
     {"a=b=訳=も"},
     {}},
};

TEST(Carry, each_row_is_carried_only_where_its_text_is_still_the_one_translated) {
    for (const CarryCase& c : kCases) {
        const ComparisonTable rows = Merged(c.versions);
        const strio::PackedStrList original = Packed(c.original);
        const strio::PackedStrList old = Packed(c.translation);
        const CarriedTranslation carried = CarryTranslation(rows, original, old);
        EXPECT_EQ(Written(carried), c.written) << c.name;
        EXPECT_EQ(Todo(rows, old, carried), c.todo) << c.name;
        EXPECT_EQ(carried.Counts.Written, static_cast<std::int64_t>(c.written.size())) << c.name;
        EXPECT_EQ(carried.Counts.Untranslated, static_cast<std::int64_t>(c.todo.size())) << c.name;
        // Each written row is either carried or to do, never both; the first case writes 4, has 3
        // to do and so carries 1.
        EXPECT_EQ(carried.Counts.Carried, carried.Counts.Written - carried.Counts.Untranslated) << c.name;
    }
}

TEST(Carry, nothing_carried_from_a_translation_of_the_same_ids_is_warned_of) {
    const ComparisonTable rows = Merged({kOld, kNew});
    const strio::PackedStrList translation = Packed({{"SAME", "開く"}, {"CHG", "閉じる"}});
    // The translation named as its own original: no text of it is the new original's.
    const CarriedTranslation wrong = CarryTranslation(rows, translation, translation);
    // SAME and CHG are found by ID, but "Open" and "Close all" are compared with the Japanese
    // texts, so neither is carried.
    EXPECT_EQ(wrong.Counts.Carried, 0);
    // The IDs of the translation and its original agree fully here, so this warning rests on the
    // zero alone.
    EXPECT_EQ(CarryWarning(wrong.Counts), "引継：0 — 翻訳とその原文の指定を確かめてください");
    // Nothing to carry from a translation of other IDs, or from none: only the IDs that do not fit are warned of.
    EXPECT_EQ(CarryWarning(CarryTranslation(rows, Packed(kOld), Packed({{"OTHER", "他"}})).Counts),
              "翻訳と原文の ID が 5 件食い違っています — 原文の指定を確かめてください");
    // The mismatch is counted between the translation and its original, in both directions and
    // without regard to the table: the five before are the four IDs of kOld plus OTHER, the four
    // here are those of kOld alone. NEW, which is in the table only, is not counted.
    EXPECT_EQ(CarryWarning(CarryTranslation(rows, Packed(kOld), {}).Counts),
              "翻訳と原文の ID が 4 件食い違っています — 原文の指定を確かめてください");
}

TEST(Carry, japanese_letters_are_kana_and_kanji_of_either_width) {
    // One such letter anywhere is enough, as "x々" shows, and the iteration and long vowel marks
    // count as letters.
    for (const char* text : {"ひらがな", "カタカナ", "ｶﾀｶﾅ", "漢字", "x々", "ー"})
        EXPECT_TRUE(HasJapaneseLetters(strio::ansi::FromUtf8(text))) << text;
    // Full-width digits and Latin letters, punctuation and symbols do not count, so a text like
    // "★" that equals its original can pass as translated.
    for (const char* text : {"OK", "…", "★", "１２３", "Ａ", "・", "「」", ""})
        EXPECT_FALSE(HasJapaneseLetters(strio::ansi::FromUtf8(text))) << text;
}

TEST(Carry, entries_follow_the_display_order_and_the_progress_counts_every_row) {
    ComparisonTable rows = Merged({kOld, kNew});
    // Sorted before the carry, since the entries are made in the order the rows have then: SAME,
    // NEW, GONE, CHG, BARE, of which GONE is not written.
    SortRows(rows, -3); // ID, descending
    // The maximum starts at -1 so that a missing SetMaximum call shows, and the steps are summed
    // so that their size does not matter.
    struct Steps final : MergeProgress {
        void SetMaximum(std::int64_t m) override { maximum = m; }
        void Step(std::int64_t n) override { done += n; }
        std::int64_t maximum = -1, done = 0;
    } steps;
    const strio::PackedStrList old = Packed({{"SAME", "開く"}});
    const CarriedTranslation carried = CarryTranslation(rows, Packed(kOld), old, &steps);
    EXPECT_EQ(Written(carried), (std::vector<std::string>{"SAME=開く", "NEW=Save", "CHG=Close all", "BARE=Help"}));
    // One more than the entries written, because GONE is stepped over too.
    EXPECT_EQ(steps.maximum, 5);
    EXPECT_EQ(steps.done, 5);
    EXPECT_EQ(CarryText(carried.Counts), "書込：4 引継：1 未翻訳：3");
}

TEST(Carry, a_large_table_is_carried_as_a_plain_scan_of_the_rule_does) {
    // Two versions of 30,000 entries, sorted by text so that display and number order differ; the translation of
    // the first, with about one ID in six missing, some in upper case, some twice, with other IDs between, and
    // some texts left untranslated.
    const strio::StrList base = strgen::MakeStrList(30000);
    ComparisonTable rows;
    MergeStrings(rows, base);
    MergeStrings(rows, strgen::MakeNextVersion(base));
    SortRows(rows, 4);
    // A fixed seed gives the same translation on each run, so a failing index can be looked up
    // again.
    strgen::Rng rng(7);
    strio::StrList translation;
    for (const strio::StrEntry& e : base) {
        // Of the six values, 0 leaves the ID out, 1 puts it in upper case, 2 adds a foreign ID
        // after it, 3 repeats it half of the time, 4 leaves the original text and 5 is a plain
        // translation.
        const std::uint32_t r = rng.Below(6);
        if (r == 0)
            continue;
        std::string id = e.Id;
        // In Shift_JIS the second byte of a character can lie in a to z, so changing case byte by
        // byte would turn a non-ASCII ID into another one.
        if (r == 1 && IsAscii(id))
            for (char& c : id)
                c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        // The running number makes these texts distinct, so a translation taken from the wrong
        // line is noticed.
        translation.push_back({id, r == 4 ? e.Text : "T" + std::to_string(translation.size())});
        if (r == 2)
            translation.push_back({"OTHER_" + std::to_string(translation.size()), "O"});
        // Comes after the proper line of the same ID; the scan below takes the first line, so
        // "again" must not be carried for an ID the original has once.
        if (r == 3 && rng.Below(2) == 0)
            translation.push_back({e.Id, "again"});
    }
    // The plain scan, for IDs that occur once in the original: the translation's first line of the row's ID
    // where the original's text is the row's.
    std::unordered_map<std::string, std::uint32_t> first;
    for (std::size_t i = translation.size(); i-- > 0;)
        first[FoldKey(translation[i].Id)] = static_cast<std::uint32_t>(i);
    // The views point into base, and those in written into rows and translation, so none of the
    // three may change until the comparison is done. Here emplace keeps the first text of an ID.
    std::unordered_map<std::string, std::string_view> originalText;
    for (const strio::StrEntry& e : base)
        originalText.emplace(FoldKey(e.Id), e.Text);
    std::vector<std::pair<std::string_view, std::string_view>> written;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> todo;
    for (std::size_t pos = 0; pos < rows.size(); ++pos) {
        const Row& row = rows.at(pos);
        if (row.State == RowState::None)
            continue;
        const std::string key = FoldKey(row.Id);
        const auto line = first.find(key);
        // Kept even when the row turns out to be to do, as the former translation is reported with
        // it.
        const std::uint32_t found = line == first.end() ? TodoRow::kNone : line->second;
        const auto text = originalText.find(key);
        // The kNone test has to come first, since the last condition indexes translation with
        // found. A line left as the original text (r == 4) is to do if that text has Japanese
        // letters.
        if (found != TodoRow::kNone && text != originalText.end() && text->second == row.Text &&
            !IsUntranslatedCopy(text->second, translation[found].Text)) {
            written.emplace_back(row.Id, translation[found].Text);
            continue;
        }
        written.emplace_back(row.Id, row.Text);
        todo.emplace_back(static_cast<std::uint32_t>(pos), found);
    }
    const strio::PackedStrList packedTranslation(translation);
    const CarriedTranslation carried = CarryTranslation(rows, strio::PackedStrList(base), packedTranslation);
    // Stops here on a different size, as the loop would otherwise index past the end of the
    // shorter list.
    ASSERT_EQ(carried.Entries.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        ASSERT_EQ(carried.Entry(i).Id, written[i].first) << i;
        ASSERT_EQ(carried.Entry(i).Text, written[i].second) << i;
    }
    ASSERT_EQ(carried.Todo.size(), todo.size());
    for (std::size_t i = 0; i < todo.size(); ++i) {
        ASSERT_EQ(carried.Todo[i].Row, todo[i].first) << i;
        ASSERT_EQ(carried.Todo[i].Translation, todo[i].second) << i;
    }
    EXPECT_EQ(carried.Counts.Untranslated, static_cast<std::int64_t>(todo.size()));
    // These lower bounds make sure that both outcomes occur in large numbers, so the comparison
    // cannot pass on data that exercises just one of them.
    EXPECT_GT(carried.Counts.Carried, 10000);
    EXPECT_GT(carried.Counts.Untranslated, 5000);
}

} // namespace
