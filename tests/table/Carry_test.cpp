/*
 * Checks how an old translation is carried over to a new version of its original. The old and new
 * originals are merged into one comparison table, so each row's state tells whether its text
 * stayed the same. CarryTranslation then looks up each row's ID in the old translation and returns
 * the entries to write, the rows still to translate and the counts. Small cases are compared as
 * UTF-8 strings; two large ones use generated entries, one checked against a known text and one
 * against a simple scan written in the test.
 */
#include "Carry.h"

#include "AnsiCodePage.h"
#include "LocaleKey.h"
#include "SortProc.h"
#include "StrGenerator.h"

#include <gtest/gtest.h>

#include <unordered_map>

using namespace table;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>; // ID, text; UTF-8

strio::StrList List(const Entries& entries) {
    strio::StrList list;
    for (const auto& [id, text] : entries)
        list.push_back({strio::ansi::FromUtf8(id), strio::ansi::FromUtf8(text)});
    return list;
}

// The table after merging the old and then the new original.
ComparisonTable Merged(const Entries& oldOriginal, const Entries& newOriginal) {
    ComparisonTable rows;
    // The order of the two merges gives the states: the first leaves its rows Added, the second
    // makes them Identical, Updated or None and appends the IDs it finds no row for as Added.
    MergeStrings(rows, List(oldOriginal));
    MergeStrings(rows, List(newOriginal));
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
std::vector<std::string> Todo(const ComparisonTable& rows, const strio::StrList& old, const CarriedTranslation& c) {
    std::vector<std::string> out;
    // Row is a display position in the table and Translation an index into `old`, so `old` must be
    // the same list that was given to CarryTranslation.
    for (const TodoRow& t : c.Todo)
        out.push_back(strio::ansi::ToUtf8(rows.at(t.Row).Id) + ":" +
                      (t.Translation == TodoRow::kNone ? "-" : strio::ansi::ToUtf8(old[t.Translation].Text)));
    return out;
}

struct CarryCase {
    const char* name;
    Entries oldOriginal, newOriginal, oldTranslation;
    std::vector<std::string> written;
    std::vector<std::string> todo;
};

// Merged with kNew, SAME and BARE become Identical, CHG Updated, GONE None and NEW Added. BARE
// stands for an unchanged text that the translation has no line for.
const Entries kOld{{"SAME", "Open"}, {"CHG", "Close"}, {"GONE", "Quit"}, {"BARE", "Help"}};
const Entries kNew{{"SAME", "Open"}, {"CHG", "Close all"}, {"NEW", "Save"}, {"BARE", "Help"}};

// The cases copy kOld and kNew, which must therefore be defined above: objects in one source file
// are initialized in order of definition. Only an Identical row with a line in the translation is
// carried. In the first case CHG has the line 閉じる but is Updated, so its new text is written and
// 閉じる goes to the to-do list as the former translation.
const CarryCase kCases[] = {
    {"carried, changed, new, unchanged without translation, gone",
     kOld,
     kNew,
     {{"SAME", "開く"}, {"CHG", "閉じる"}, {"GONE", "終了"}},
     // Rows in number order: BARE, CHG, GONE (no state: not written), SAME, NEW.
     {"BARE=Help", "CHG=Close all", "SAME=開く", "NEW=Save"},
     {"BARE:-", "CHG:閉じる", "NEW:-"}},
    {"an ID in another letter case matches; the row's spelling is written",
     {{"Menu_Open", "Open"}},
     {{"Menu_Open", "Open"}},
     {{"MENU_OPEN", "開く"}},
     {"Menu_Open=開く"},
     {}},
    {"full-width letters are another ID", {{"ＩＤ", "x"}}, {{"ＩＤ", "x"}}, {{"ID", "訳"}}, {"ＩＤ=x"}, {"ＩＤ:-"}},
    {"of a duplicate ID in the translation, the first in the file",
     {{"K", "x"}, {"L", "y"}},
     {{"K", "x"}, {"L", "z"}},
     {{"L", "前1"}, {"k", "一"}, {"K", "二"}, {"L", "前2"}},
     {"K=一", "L=z"},
     {"L:前1"}},
    {"rows of one ID in two letter cases both take its first translation",
     {{"K", "x"}, {"k", "x"}},
     {{"K", "x"}, {"k", "x"}},
     {{"k", "一"}, {"K", "二"}},
     {"K=一", "k=一"},
     {}},
    {"an empty translation leaves everything to translate",
     kOld,
     kNew,
     {},
     {"BARE=Help", "CHG=Close all", "SAME=Open", "NEW=Save"},
     {"BARE:-", "CHG:-", "SAME:-", "NEW:-"}},
    {"an ID holding = and an empty translated text are carried whole",
     {{"a=b", "x"}, {"E", "y"}},
     {{"a=b", "x"}, {"E", "y"}},
     {{"a=b", "訳=も"}, {"e", ""}},
     {"a=b=訳=も", "E="},
     {}},
};

TEST(Carry, each_row_is_carried_or_left_to_translate_by_its_state) {
    for (const CarryCase& c : kCases) {
        const ComparisonTable rows = Merged(c.oldOriginal, c.newOriginal);
        const strio::StrList old = List(c.oldTranslation);
        const CarriedTranslation carried = CarryTranslation(rows, old);
        EXPECT_EQ(Written(carried), c.written) << c.name;
        EXPECT_EQ(Todo(rows, old, carried), c.todo) << c.name;
        EXPECT_EQ(carried.Counts.Written, static_cast<std::int64_t>(c.written.size())) << c.name;
        EXPECT_EQ(carried.Counts.Untranslated, static_cast<std::int64_t>(c.todo.size())) << c.name;
        // In the first case 4 entries are written and 3 of them are still to translate, so 1 is
        // carried.
        EXPECT_EQ(carried.Counts.Carried, carried.Counts.Written - carried.Counts.Untranslated) << c.name;
        // Without the former translations for a to-do list, the same entries and rows, only those left out.
        const CarriedTranslation lean = CarryTranslation(rows, old, nullptr, TodoTranslations::NotWanted);
        EXPECT_EQ(Written(lean), c.written) << c.name;
        std::vector<std::string> todo;
        // Cutting at the first colon turns "CHG:閉じる" into "CHG:-"; this needs IDs without a colon
        // in the expected to-do lists.
        for (const std::string& t : c.todo)
            todo.push_back(t.substr(0, t.find(':')) + ":-");
        EXPECT_EQ(Todo(rows, old, lean), todo) << c.name;
        EXPECT_EQ(lean.Counts.Carried, carried.Counts.Carried) << c.name;
    }
}

TEST(Carry, entries_follow_the_display_order_and_the_progress_counts_every_row) {
    ComparisonTable rows = Merged(kOld, kNew);
    // Display order is now SAME, NEW, GONE, CHG, BARE, and the entries must follow it with GONE
    // left out.
    SortRows(rows, -3); // ID, descending
    struct Steps final : MergeProgress {
        void SetMaximum(std::int64_t m) override { maximum = m; }
        void Step(std::int64_t n) override { done += n; }
        // Starting at -1 makes a SetMaximum that never came fail the check below.
        std::int64_t maximum = -1, done = 0;
    } steps;
    const strio::StrList old = List({{"SAME", "開く"}});
    const CarriedTranslation carried = CarryTranslation(rows, old, &steps);
    EXPECT_EQ(Written(carried), (std::vector<std::string>{"SAME=開く", "NEW=Save", "CHG=Close all", "BARE=Help"}));
    // Progress runs over the table's 5 rows, not the 4 entries written: GONE is stepped over but
    // still counted.
    EXPECT_EQ(steps.maximum, 5);
    EXPECT_EQ(steps.done, 5);
    EXPECT_EQ(CarryText(carried.Counts), "書込：4 引継：1 未翻訳：3");
}

TEST(Carry, the_same_version_twice_with_a_full_translation_carries_every_entry) {
    // Generated IDs: ASCII ones in both letter cases and Japanese ones, the translation spelled in upper case;
    // enough of them for two threads to share the look-ups. The translation holds other IDs first, then every
    // ID twice, the first time with the text to carry: the first of them lie in both halves of the file.
    const strio::StrList original = strgen::MakeStrList(25000);
    ComparisonTable rows;
    MergeStrings(rows, original);
    // The second merge of the same list makes every row Identical, the only state whose
    // translation is carried.
    MergeStrings(rows, original);
    // It grows to 75,000 lines. The ones to be found lie at 25,000 to 49,999, on both sides of the
    // middle at 37,500.
    strio::StrList translation;
    for (int i = 0; i < 25000; ++i)
        translation.push_back({"OTHER_" + std::to_string(i), "O"});
    for (const strio::StrEntry& e : original) {
        std::string id = e.Id;
        for (std::size_t i = 0; i < id.size(); ++i) {
            // A second byte can have the value of a small letter: ヂ is 83 61, and raising its 61
            // to 41 would make it ア, another ID.
            if (strio::ansi::IsLeadByte(static_cast<unsigned char>(id[i])))
                ++i; // the second byte of a double-byte character stays
            else if (id[i] >= 'a' && id[i] <= 'z')
                id[i] = static_cast<char>(id[i] - 'a' + 'A');
        }
        translation.push_back({id, "T" + e.Text});
    }
    // These lines repeat the IDs further down, so a look-up that took a later line would show up
    // as a "U" text.
    for (const strio::StrEntry& e : original)
        translation.push_back({e.Id, "U" + e.Text});
    const CarriedTranslation carried = CarryTranslation(rows, translation);
    EXPECT_EQ(carried.Counts.Written, 25000);
    EXPECT_EQ(carried.Counts.Carried, 25000);
    EXPECT_TRUE(carried.Todo.empty());
    // Since no row is without a state, none is skipped and entry i belongs to the row at position
    // i.
    for (std::size_t i = 0; i < carried.Entries.size(); ++i)
        ASSERT_EQ(carried.Entry(i).Text, "T" + std::string(rows.at(i).Text)) << i;
}

TEST(Carry, two_threads_settle_a_large_table_as_a_plain_scan_does) {
    // Two versions of 30,000 entries, sorted by text so that display and merge order differ; a translation of
    // about two IDs in three, some in upper case, some twice, with other IDs between.
    const strio::StrList base = strgen::MakeStrList(30000);
    ComparisonTable rows;
    MergeStrings(rows, base);
    MergeStrings(rows, strgen::MakeNextVersion(base));
    SortRows(rows, 4);
    strgen::Rng rng(7);
    strio::StrList translation;
    for (const strio::StrEntry& e : base) {
        // The draw decides the ID's lines: 0 gives none, 1 an upper-case spelling, 2 an unrelated
        // line after it, 3 now and then a second line for the same ID.
        const std::uint32_t r = rng.Below(6);
        if (r == 0)
            continue;
        std::string id = e.Id;
        // Changing single bytes is right only for pure ASCII; in other IDs it could alter half of
        // a double-byte character.
        if (r == 1 && IsAscii(id))
            for (char& c : id)
                c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        translation.push_back({id, "T" + std::to_string(translation.size())});
        if (r == 2)
            translation.push_back({"OTHER_" + std::to_string(translation.size()), "O"});
        if (r == 3 && rng.Below(2) == 0)
            translation.push_back({e.Id, "again"});
    }
    // The plain scan: each ID's first line, by fold key.
    std::unordered_map<std::string, std::uint32_t> first;
    for (std::size_t i = translation.size(); i-- > 0;)
        first[FoldKey(translation[i].Id)] = static_cast<std::uint32_t>(i);
    for (const TodoTranslations wanted : {TodoTranslations::Wanted, TodoTranslations::NotWanted}) {
        std::vector<std::pair<std::string_view, std::string_view>> written;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> todo;
        for (std::size_t pos = 0; pos < rows.size(); ++pos) {
            const Row& row = rows.at(pos);
            // A row without a state is not in the new original, so it is neither written nor left
            // to translate.
            if (row.State == RowState::None)
                continue;
            const auto line = first.find(FoldKey(row.Id));
            const std::uint32_t found = line == first.end() ? TodoRow::kNone : line->second;
            // An Updated row can have a line too, but that line translates the former text; it
            // falls through and is offered only as a hint in the to-do list.
            if (row.State == RowState::Identical && found != TodoRow::kNone) {
                written.emplace_back(row.Id, translation[found].Text);
                continue;
            }
            written.emplace_back(row.Id, row.Text);
            // The position is the one in display order, which after the sort by text is not the
            // row's Number less one.
            todo.emplace_back(static_cast<std::uint32_t>(pos),
                              wanted == TodoTranslations::Wanted ? found : TodoRow::kNone);
        }
        const CarriedTranslation carried = CarryTranslation(rows, translation, nullptr, wanted);
        // Sizes are asserted first because the loop indexes both lists by the expected length.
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
        // Lower bounds on both outcomes, so that the comparison cannot pass on data where nearly
        // every row goes one way.
        EXPECT_GT(carried.Counts.Carried, 10000);
        EXPECT_GT(carried.Counts.Untranslated, 5000);
    }
}

} // namespace
