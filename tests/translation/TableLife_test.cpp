#include "TableLife.h"

#include "Carry.h"
#include "Fill.h"
#include "TodoList.h"
#include "CsvReader.h"
#include "CsvTable.h"
#include "Fill.h"
#include "Merge.h"
#include "Review.h"
#include "SortProc.h"
#include "TranslationPairs.h"
#include "TranslatorCsv.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using tablelife::Translate;

strio::StrList Written(const translation::CarriedTranslation& carried) {
    strio::StrList list;
    for (std::size_t i = 0; i < carried.Entries.size(); ++i)
        list.push_back({std::string(carried.Entry(i).Id), std::string(carried.Entry(i).Text)});
    return list;
}

strio::StrList Written(const translation::FilledTranslation& filled) {
    strio::StrList list;
    for (std::size_t i = 0; i < filled.TextOf.size(); ++i)
        list.push_back({std::string(filled.Entry(i).Id), std::string(filled.Entry(i).Text)});
    return list;
}

// The to-do list with the 訳文 of its first `count` records filled in, as a translator does in a spreadsheet: the
// translation of each record's current text. Also counts the records filled with a text, and of them those whose
// entry holds their 訳文 already (the carry wrote the exact suggestion in).
struct FilledList {
    std::string csv;
    std::int64_t texts = 0;
    std::int64_t inPlace = 0;
};
FilledList FillIn(const std::string& todo, std::size_t count, bool exactWrittenIn) {
    FilledList filled;
    translation::CsvReader reader(todo);
    translation::CsvRecord record;
    for (std::size_t n = 0; reader.Next(record); ++n) {
        // Columns: 識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致,訳文
        if (n > 0 && n <= count) {
            record.Fields[7] = Translate(record.Fields[2]);
            if (!record.Fields[7].empty()) {
                ++filled.texts;
                filled.inPlace += exactWrittenIn && strio::ansi::ToUtf8(record.Fields[6]) == "完全";
            }
        }
        std::vector<std::string_view> fields(record.Fields.begin(), record.Fields.end());
        table::AppendCsvRecord(filled.csv, fields);
    }
    return filled;
}

std::vector<long long> Lines(std::size_t count) {
    std::vector<long long> lines(count);
    std::iota(lines.begin(), lines.end(), 1);
    return lines;
}

// Each round: a new version merged, the translation carried over with its to-do list, the list filled in two
// sittings (half of it, then all of it), the result reviewed, and carried once more onto its own original.
TEST(TableLife, the_translation_holds_round_after_round) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        tablelife::Versions versions(seed);
        strio::StrList original = versions.First(24);
        strio::StrList translation = tablelife::TranslateAll(original);
        table::ComparisonTable rows;
        table::MergeStrings(rows, original);
        for (int round = 1; round <= 4; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const strio::StrList next = versions.Next(original);
            table::MergeStrings(rows, next);
            if (versions.Chance(3)) // a click on a column heading: the IDs come out in another order
                table::SortRows(rows, table::ClickedSortKey(0, static_cast<int>(versions.Pick(5))));
            const strio::PackedStrList packedOriginal(original);
            const strio::PackedStrList packedTranslation(translation);
            translation::CarriedTranslation carried =
                translation::CarryTranslation(rows, packedOriginal, packedTranslation);
            const bool putExact = versions.Chance(2);
            translation::AddSuggestions(carried, packedOriginal, putExact);
            ASSERT_EQ(carried.Counts.Carried, tablelife::CarriedByRule(original, next));
            ASSERT_EQ(carried.Counts.Written, static_cast<std::int64_t>(next.size()));
            ASSERT_EQ(carried.Counts.Unpaired, 0);

            std::string todo;
            translation::WriteTodoList(carried, packedOriginal, [&todo](std::string_view bytes) { todo += bytes; });
            const FilledList half = FillIn(todo, carried.Todo.size() / 2, putExact);
            const FilledList all = FillIn(todo, carried.Todo.size(), putExact);
            const strio::StrList written = Written(carried);
            const translation::FilledTranslation first = translation::FillTranslation(translation::ReadReturnedCsv(half.csv), &next, written, false);
            ASSERT_FALSE(first.Refusal) << first.Refusal->Line << ": " << first.Refusal->Message;
            EXPECT_EQ(first.Filled, half.texts - half.inPlace);

            EXPECT_EQ(first.AlreadyFilled, half.inPlace);
            const strio::StrList sitting = Written(first);
            const translation::FilledTranslation second = translation::FillTranslation(translation::ReadReturnedCsv(all.csv), &next, sitting, false);
            ASSERT_FALSE(second.Refusal) << second.Refusal->Line << ": " << second.Refusal->Message << "\n" << all.csv;
            EXPECT_EQ(second.Filled, all.texts - all.inPlace - first.Filled);
            EXPECT_EQ(second.AlreadyFilled, all.inPlace + first.Filled);
            const strio::StrList finished = Written(second);

            // Every entry of the new original holds the translation of its own text.
            const translation::TranslationPairs pairs = translation::PairTranslation(next, finished);
            for (std::size_t o = 0; o < next.size(); ++o) {
                ASSERT_NE(pairs.OfOriginal[o], translation::TranslationPairs::kNone) << o;
                ASSERT_EQ(finished[pairs.OfOriginal[o]].Text, Translate(next[o].Text)) << o;
            }
            EXPECT_TRUE(translation::ReviewTranslation(next, Lines(next.size()), finished, Lines(finished.size()),
                                                       translation::TokenRules())
                            .empty());
            // Carried once more onto its own original, the finished translation stays as it is.
            const strio::PackedStrList packedNext(next);
            const strio::PackedStrList packedFinished(finished);
            const translation::CarriedTranslation again =
                translation::CarryTranslation(rows, packedNext, packedFinished);
            EXPECT_EQ(Written(again), finished);
            EXPECT_EQ(again.Counts.Untranslated, 0);

            original = next;
            translation = finished;
        }
    }
}

} // namespace
