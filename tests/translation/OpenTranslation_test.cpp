#include "OpenTranslation.h"
#include "TableLife.h"
#include "ToolRun.h"

#include "AnsiCodePage.h"
#include "BilingualUnits.h"
#include "Fill.h"
#include "Merge.h"
#include "ReturnedUnits.h"
#include "SortProc.h"
#include "StrGenerator.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using translation::OpenTranslation;
using translation::TranslationState;
using S = translation::TranslationState;

std::string Sj(const char* utf8) {
    return strio::ansi::FromUtf8(utf8);
}

// A table of merged versions and a translation open on it; the table outlives the translation.
struct Opened {
    table::ComparisonTable rows;
    std::unique_ptr<OpenTranslation> open;

    void Open(const strio::StrList& original, const strio::StrList& translation) {
        open =
            std::make_unique<OpenTranslation>(rows, strio::PackedStrList(original), strio::PackedStrList(translation));
    }
    // The entry of the row with this ID and current text.
    std::uint32_t EntryOf(const std::string& id, const std::string& text) const {
        for (const table::Row& row : rows.rows())
            if (row.Id == id && row.Text == text)
                return open->EntryOfRow(row.Number);
        ADD_FAILURE() << "no row " << id;
        return OpenTranslation::kNone;
    }
};

strio::StrList WrittenOf(const OpenTranslation& open) {
    strio::StrList list;
    for (std::size_t e = 0; e < open.size(); ++e)
        list.push_back({std::string(open.Written(e).Id), std::string(open.Written(e).Text)});
    return list;
}

strio::StrList Unpacked(const strio::PackedStrList& packed) {
    strio::StrList list;
    for (std::size_t i = 0; i < packed.size(); ++i)
        list.push_back({std::string(packed[i].Id), std::string(packed[i].Text)});
    return list;
}

// Version 1 and its translation; version 2 keeps A, keeps B (translated as a copy), changes C, adds D, keeps
// the first E and changes the second, drops F.
struct TwoVersions : Opened {
    strio::StrList v1{{"A", Sj("あ")}, {"B", Sj("い")}, {"C", Sj("う")},
                      {"E", Sj("お")}, {"E", Sj("か")}, {"F", Sj("く")}};
    strio::StrList tr{{"A", "a"}, {"B", Sj("い")}, {"C", "c"}, {"E", "e1"}, {"E", "e2"}, {"F", "f"}};
    strio::StrList v2{{"A", Sj("あ")}, {"B", Sj("い")}, {"C", Sj("え")},
                      {"D", Sj("け")}, {"E", Sj("お")}, {"E", Sj("き")}};
    TwoVersions() {
        table::MergeStrings(rows, v1);
        table::MergeStrings(rows, v2);
        Open(v1, tr);
    }
};

TEST(OpenTranslation, rows_take_the_carrys_states_and_texts) {
    TwoVersions t;
    const OpenTranslation& open = *t.open;
    struct Case {
        std::string id, text;
        TranslationState state;
        std::string shown, written;
    };
    const Case cases[] = {
        {"A", Sj("あ"), S::Done, "a", "a"},
        {"B", Sj("い"), S::Todo, "", Sj("い")},   // an untranslated copy: nothing to start from
        {"C", Sj("え"), S::Check, "c", Sj("え")}, // changed: the former translation shown, not written
        {"D", Sj("け"), S::Todo, "", Sj("け")},   // new
        {"E", Sj("お"), S::Done, "e1", "e1"},     // duplicate IDs pair in turn
        {"E", Sj("き"), S::Check, "e2", Sj("き")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " " + strio::ansi::ToUtf8(c.text));
        const std::uint32_t e = t.EntryOf(c.id, c.text);
        ASSERT_NE(e, OpenTranslation::kNone);
        EXPECT_EQ(open.State(e), c.state);
        EXPECT_EQ(open.Text(e), c.shown);
        EXPECT_EQ(open.Written(e).Text, c.written);
        EXPECT_EQ(open.EntryOfRow(open.RowNumber(e)), e);
    }
    EXPECT_EQ(t.EntryOf("F", Sj("く")), OpenTranslation::kNone); // the newest file lacks it
    EXPECT_EQ(open.size(), 6u);
    EXPECT_EQ(open.Counts(), (translation::TranslationCounts{2, 2, 2}));
    EXPECT_EQ(translation::CountsText(open.Counts()), "済 2／未訳 2／要確認 2");
    EXPECT_TRUE(open.IsNewVersion());
    EXPECT_FALSE(open.Modified());
    EXPECT_EQ(open.Carried().Carried, 2);

    // The translation of the newest version itself, opened to edit: no new version, all done.
    Opened same;
    table::MergeStrings(same.rows, t.v2);
    same.Open(t.v2, tablelife::TranslateAll(t.v2));
    EXPECT_FALSE(same.open->IsNewVersion());
    EXPECT_EQ(same.open->Counts(), (translation::TranslationCounts{6, 0, 0}));
}

TEST(OpenTranslation, entries_keep_their_rows_when_the_table_is_sorted) {
    TwoVersions t;
    const strio::StrList before = WrittenOf(*t.open);
    table::SortRows(t.rows, table::ClickedSortKey(0, 1));
    EXPECT_EQ(WrittenOf(*t.open), before);
    for (std::size_t e = 0; e < t.open->size(); ++e)
        EXPECT_EQ(t.open->EntryOfRow(t.open->RowNumber(e)), e);
}

TEST(OpenTranslation, edits_undo_redo_and_the_saved_state) {
    TwoVersions t;
    OpenTranslation& open = *t.open;
    const std::uint32_t b = t.EntryOf("B", Sj("い"));
    const std::uint32_t c = t.EntryOf("C", Sj("え"));
    const std::uint32_t d = t.EntryOf("D", Sj("け"));
    EXPECT_FALSE(open.CanUndo());

    open.Edit(c, "c"); // the former translation confirmed as it is
    EXPECT_EQ(open.State(c), S::Done);
    EXPECT_EQ(open.Written(c).Text, "c");
    EXPECT_EQ(open.Counts(), (translation::TranslationCounts{3, 2, 1}));
    EXPECT_TRUE(open.Modified());

    // A column pasted: one step.
    open.Edit({{b, "b"}, {d, "d"}, {b, "b2"}});
    EXPECT_EQ(open.Written(b).Text, "b2");
    EXPECT_EQ(open.Counts(), (translation::TranslationCounts{5, 0, 1}));

    const testtools::ScratchDir dir("open_translation");
    open.Save(dir.Path("saved.str"));
    EXPECT_FALSE(open.Modified());

    EXPECT_EQ(open.Undo(), (std::vector<std::uint32_t>{b, d, b})); // the step undone, last change first
    EXPECT_EQ(open.State(b), S::Todo);
    EXPECT_EQ(open.Text(b), "");
    EXPECT_EQ(open.State(d), S::Todo);
    EXPECT_TRUE(open.Modified());
    EXPECT_TRUE(open.CanRedo());
    open.Redo();
    EXPECT_EQ(open.Written(b).Text, "b2");
    EXPECT_FALSE(open.Modified()); // back at the saved state

    open.Undo();
    open.Undo();
    EXPECT_EQ(open.State(c), S::Check);
    EXPECT_EQ(open.Text(c), "c");
    EXPECT_EQ(open.Counts(), (translation::TranslationCounts{2, 2, 2}));
    EXPECT_FALSE(open.CanUndo());

    // A new edit drops the steps undone, and with them the saved state.
    open.Edit(d, "d");
    EXPECT_FALSE(open.CanRedo());
    open.Undo();
    EXPECT_TRUE(open.Modified());
    EXPECT_EQ(open.Counts(), (translation::TranslationCounts{2, 2, 2}));

    // A former translation emptied: nothing translated, the row written with its own text, as the carry writes it.
    open.Edit(c, "");
    EXPECT_EQ(open.State(c), S::Todo);
    EXPECT_EQ(open.Text(c), "");
    EXPECT_EQ(open.Written(c).Text, Sj("え"));
    EXPECT_EQ(open.Counts(), (translation::TranslationCounts{2, 3, 1}));
    open.Undo();
    EXPECT_EQ(open.State(c), S::Check);
    EXPECT_EQ(open.Text(c), "c");
}

TEST(OpenTranslation, typed_text_becomes_code_page_bytes_or_is_refused) {
    struct Case {
        std::u16string typed;
        std::string bytes;   // where taken
        std::string refusal; // UTF-8, where refused
    };
    const Case cases[] = {
        {u"こんにちは、世界", Sj("こんにちは、世界"), ""},
        {u"Line 1\\nLine 2", "Line 1\\nLine 2", ""}, // the escape as it stands in the file
        {u"表示", Sj("表示"), ""},                   // a second byte 0x5C
        {u"", "", ""},
        {u"ok \U0001F600", "", "「\U0001F600」は Shift_JIS で書けません"},
        {u"한국어", "", "「한」は Shift_JIS で書けません"},
        {u"a\nb", "", "改行は STR ファイルに書けません（\\n と書いてください）"},
        {u"a\r\nb", "", "改行は STR ファイルに書けません（\\n と書いてください）"},
        {u"a\x1A"
         u"b",
         "", "制御文字（U+001A）は STR ファイルに書けません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(translation::Utf8(c.typed));
        const translation::TypedText typed = translation::FromTyped(c.typed);
        if (c.refusal.empty()) {
            EXPECT_FALSE(typed.Refusal) << *typed.Refusal;
            EXPECT_EQ(typed.Bytes, c.bytes);
        } else {
            ASSERT_TRUE(typed.Refusal);
            EXPECT_EQ(*typed.Refusal, c.refusal);
            EXPECT_TRUE(typed.Bytes.empty());
        }
    }
}

TEST(OpenTranslation, a_suggestion_is_taken_as_an_edit) {
    TwoVersions t;
    OpenTranslation& open = *t.open;
    // E's second text changed from か to き: no similar text of four characters; D is new. Neither has one.
    const std::uint32_t d = t.EntryOf("D", Sj("け"));
    EXPECT_EQ(open.SuggestionOf(d).Kind, translation::SuggestionKind::None);
    EXPECT_FALSE(open.TakeSuggestion(d));
    EXPECT_FALSE(open.CanUndo());

    Opened exact;
    const strio::StrList v1{{"X", Sj("はい")}, {"Y", Sj("いいえ")}};
    const strio::StrList v2{{"X", Sj("はい")}, {"Z", Sj("はい")}};
    table::MergeStrings(exact.rows, v1);
    table::MergeStrings(exact.rows, v2);
    exact.Open(v1, {{"X", "Yes"}, {"Y", "No"}});
    const std::uint32_t z = exact.EntryOf("Z", Sj("はい"));
    EXPECT_EQ(exact.open->SuggestionOf(z).Kind, translation::SuggestionKind::Exact);
    EXPECT_EQ(exact.open->SuggestedText(z), "Yes");
    EXPECT_EQ(translation::MatchText(exact.open->SuggestionOf(z)), "完全");
    EXPECT_TRUE(exact.open->TakeSuggestion(z));
    EXPECT_EQ(exact.open->State(z), S::Done);
    EXPECT_EQ(exact.open->Written(z).Text, "Yes");
    EXPECT_EQ(exact.open->SuggestionOf(z).Kind, translation::SuggestionKind::None); // done now
}

// Random edits over a seeded life of the table: texts translated, left as the original, emptied, with tokens lost,
// with Japanese left, one original text translated two ways.
std::string RandomText(tablelife::Versions& random, std::string_view original) {
    switch (random.Pick(9)) {
    case 0:
        return std::string(original);
    case 5:
        return {};
    case 1:
        return Sj("まだ訳していない") + "x";
    case 2:
        return "%s " + tablelife::Translate(std::string(original));
    case 3:
        return " " + tablelife::Translate(std::string(original));
    case 4:
        return "other";
    default:
        return tablelife::Translate(std::string(original)) + (random.Chance(3) ? "!" : "");
    }
}

// Edits, pastes, undoes and redoes at random, `count` steps.
void EditAtRandom(OpenTranslation& open, const table::ComparisonTable& rows, tablelife::Versions& random, int count) {
    auto rowText = [&](std::size_t e) {
        for (const table::Row& row : rows.rows())
            if (row.Number == open.RowNumber(e))
                return std::string(row.Text);
        return std::string();
    };
    for (int step = 0; step < count; ++step) {
        const std::size_t choice = random.Pick(10);
        if (choice == 0 && open.CanUndo()) {
            open.Undo();
        } else if (choice == 1 && open.CanRedo()) {
            open.Redo();
        } else if (choice == 2) {
            std::vector<std::pair<std::uint32_t, std::string>> column;
            for (std::size_t n = random.Pick(4) + 2; n > 0; --n) {
                const auto e = static_cast<std::uint32_t>(random.Pick(open.size()));
                column.emplace_back(e, RandomText(random, rowText(e)));
            }
            open.Edit(std::move(column));
        } else {
            const std::size_t e = random.Pick(open.size());
            open.Edit(e, RandomText(random, rowText(e)));
        }
    }
}

// A seeded table of two versions with the first's translation open on it.
struct Life : Opened {
    tablelife::Versions versions;
    strio::StrList first, second;
    explicit Life(unsigned seed) : versions(seed) {
        first = versions.First(40);
        second = versions.Next(first);
        table::MergeStrings(rows, first);
        table::MergeStrings(rows, second);
        Open(first, tablelife::TranslateAll(first));
    }
};

// The open translation's findings are the review's of the translation as written against the new original, with
// the rows' numbers as lines, and each entry's are those at its line.
void ExpectTheReviews(const OpenTranslation& open, bool eachEntry = true) {
    const OpenTranslation::Version version = open.ForNextVersion();
    std::vector<long long> lines;
    for (std::size_t e = 0; e < open.size(); ++e)
        lines.push_back(open.RowNumber(e));
    const std::vector<translation::ReviewFinding> review = translation::ReviewTranslation(
        Unpacked(version.Original), lines, Unpacked(version.Translation), lines, translation::TokenRules());
    const std::vector<translation::ReviewFinding> all = open.AllFindings();
    ASSERT_EQ(all.size(), review.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(review[i].Message);
        EXPECT_EQ(all[i].Line, review[i].Line);
        EXPECT_EQ(all[i].What, review[i].What);
        EXPECT_EQ(all[i].Id, review[i].Id);
        EXPECT_EQ(all[i].Original, review[i].Original);
        EXPECT_EQ(all[i].Translated, review[i].Translated);
        EXPECT_EQ(all[i].Message, review[i].Message);
    }
    EXPECT_EQ(open.FindingCount(), review.size());
    if (!eachEntry)
        return;
    std::size_t perEntry = 0;
    for (std::size_t e = 0; e < open.size(); ++e) {
        const std::vector<translation::ReviewFinding> mine = open.Findings(e);
        EXPECT_EQ(mine.size(), open.FindingCountOf(e));
        for (const translation::ReviewFinding& f : mine)
            EXPECT_EQ(f.Line, open.RowNumber(e));
        perEntry += mine.size();
    }
    EXPECT_EQ(perEntry, review.size());
}

TEST(OpenTranslation, findings_stay_those_of_the_review_after_every_edit) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Life life(seed);
        OpenTranslation& open = *life.open;
        for (int round = 0; round < 6; ++round) {
            EditAtRandom(open, life.rows, life.versions, 5);
            ExpectTheReviews(open);
        }
    }
}

// A table large enough to be checked in parts at the opening (100,000 entries, two threads); a translation written
// without Japanese letters until one text holds them, and with them again once a column pasted leaves them in many.
TEST(OpenTranslation, findings_of_a_large_table_checked_in_parts) {
    Opened large;
    const strio::StrList first = strgen::MakeStrList(106'000);
    table::MergeStrings(large.rows, first);
    table::MergeStrings(large.rows, strgen::MakeNextVersion(first));
    large.Open(first, tablelife::TranslateAll(first));
    ExpectTheReviews(*large.open, false);
    std::vector<std::pair<std::uint32_t, std::string>> column;
    for (std::uint32_t e = 0; e < large.open->size() && column.size() < 3'000; e += 7)
        column.emplace_back(e, Sj("訳し残し") + "x");
    large.open->Edit({column.front()});
    ExpectTheReviews(*large.open, false);
    large.open->Edit(column);
    ExpectTheReviews(*large.open, false);
}

TEST(OpenTranslation, saved_bytes_equal_carry_then_fill_of_its_po) {
    const testtools::ScratchDir dir("open_translation_save");
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Life life(seed);
        OpenTranslation& open = *life.open;
        EditAtRandom(open, life.rows, life.versions, 12);
        // The command line's way: carry, its PO with the 済 rows' texts filled in, fill, save.
        const strio::PackedStrList original(life.first);
        const strio::PackedStrList old(tablelife::TranslateAll(life.first));
        const translation::CarriedTranslation carried = translation::CarryTranslation(life.rows, original, old);
        // A carried text emptied is to translate again here; a PO cannot say so (an empty msgstr is no text to
        // fill, and the carried text stays): such rows get a text of their own.
        for (std::size_t e = 0; e < open.size(); ++e)
            if (open.State(e) == S::Todo && carried.Entries[e].Translation != translation::CarriedEntry::kNone)
                open.Edit(e, "x");
        open.Save(dir.Path("model.str"));
        std::string po;
        translation::WriteBilingualPo(carried, original, {"new.str", "en"},
                                      [&po](std::string_view bytes) { po += bytes; });
        tablelife::SplitFile split = tablelife::SplitPo(po);
        ASSERT_EQ(split.units.size(), open.size());
        strio::StrList written;
        for (std::size_t e = 0; e < open.size(); ++e) {
            written.push_back({std::string(carried.Entry(e).Id), std::string(carried.Entry(e).Text)});
            if (open.State(e) == S::Done)
                tablelife::FillPo(split.units[e], strio::ansi::ToUtf8(open.Written(e).Text));
        }
        const translation::FilledTranslation filled = translation::FillTranslation(
            exchange::ReadReturned(tablelife::JoinPo(split), exchange::TodoKind::Po), &life.second, written, false);
        ASSERT_FALSE(filled.Refusal) << filled.Refusal->Message;
        strio::StrList cli;
        for (std::size_t i = 0; i < filled.TextOf.size(); ++i)
            cli.push_back({std::string(filled.Entry(i).Id), std::string(filled.Entry(i).Text)});
        strio::SaveStrFile(dir.Path("cli.str"), cli);
        EXPECT_EQ(testtools::ReadAll(dir.Path("model.str")), testtools::ReadAll(dir.Path("cli.str")));
    }
}

TEST(OpenTranslation, edits_are_carried_onto_the_next_version) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Life life(seed);
        EditAtRandom(*life.open, life.rows, life.versions, 10);
        OpenTranslation::Version version = life.open->ForNextVersion();
        const strio::StrList secondOriginal = Unpacked(version.Original);
        const strio::StrList secondTranslation = Unpacked(version.Translation);
        life.open.reset();
        const strio::StrList third = life.versions.Next(life.second);
        table::MergeStrings(life.rows, third);
        life.open =
            std::make_unique<OpenTranslation>(life.rows, std::move(version.Original), std::move(version.Translation));
        // The same as carrying the second version's translation as written onto the third.
        const strio::PackedStrList original(secondOriginal);
        const strio::PackedStrList old(secondTranslation);
        const translation::CarriedTranslation carried = translation::CarryTranslation(life.rows, original, old);
        ASSERT_EQ(life.open->size(), carried.Entries.size());
        for (std::size_t e = 0; e < carried.Entries.size(); ++e) {
            EXPECT_EQ(life.open->Written(e).Text, carried.Entry(e).Text) << e;
            EXPECT_EQ(life.open->State(e) == S::Done,
                      carried.Entries[e].Translation != translation::CarriedEntry::kNone);
        }
        // An entry translated in the second version (no untranslated copy) whose ID and text both versions hold once
        // keeps its 訳文.
        std::map<std::pair<std::string, std::string>, int> inSecond, inThird;
        for (const strio::StrEntry& e : secondOriginal)
            ++inSecond[{table::FoldKey(e.Id), e.Text}];
        for (const strio::StrEntry& e : third)
            ++inThird[{table::FoldKey(e.Id), e.Text}];
        const strio::StrList thirdOriginal = Unpacked(life.open->ForNextVersion().Original);
        std::map<std::pair<std::string, std::string>, std::string> kept;
        for (std::size_t e = 0; e < secondOriginal.size(); ++e)
            if (const auto key = std::pair{table::FoldKey(secondOriginal[e].Id), secondOriginal[e].Text};
                inSecond[key] == 1 && inThird[key] == 1 &&
                !translation::IsUntranslatedCopy(secondOriginal[e].Text, secondTranslation[e].Text))
                kept[key] = secondTranslation[e].Text;
        std::size_t found = 0;
        for (std::size_t e = 0; e < thirdOriginal.size(); ++e)
            if (const auto k = kept.find({table::FoldKey(thirdOriginal[e].Id), thirdOriginal[e].Text});
                k != kept.end()) {
                EXPECT_EQ(life.open->State(e), S::Done);
                EXPECT_EQ(life.open->Text(e), k->second);
                ++found;
            }
        EXPECT_EQ(found, kept.size());
    }
}

} // namespace
