#pragma once

#include "ComparisonTable.h"
#include "Merge.h"
#include "Suggest.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// Carrying a translation over to a new version of its original. The table holds the merge of the original's
// versions: its rows with a state are the new original. The old translation was made from another version, its
// original, which the user names; an entry of the old translation is carried where the new original still has
// the text it was made from.
namespace translation {

struct CarryCounts {
    std::int64_t Written = 0;       // entries written: the rows with a state
    std::int64_t Carried = 0;       // of them, with the old translation's text
    std::int64_t Untranslated = 0;  // of them, with the new original's text, still to be translated
    bool TranslationHasIds = false; // whether the old translation holds any ID of the new original
    std::int64_t Suggested = -1;    // rows to translate with a suggestion; -1 where none were looked for
    std::int64_t Unpaired = 0;      // entries of the translation or its original without one in the other
};

// A row written untranslated, and the old translation's entry that goes with it, if any (the former translation
// of a changed entry).
struct TodoRow {
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t Row = 0;             // display position in the table
    std::uint32_t Translation = kNone; // position in the old translation, or kNone
    // The entry of the translation's original that the row goes with: the one with its text, else the one at its
    // place among the entries of its ID; kNone where the original lacks its ID.
    std::uint32_t Original = kNone;
};

// An entry of the new translation: the row at display position Row, with the text of the old translation's
// entry Translation, or with its own current text where Translation is kNone.
struct CarriedEntry {
    static constexpr std::uint32_t kNone = TodoRow::kNone;
    std::uint32_t Row = 0;
    std::uint32_t Translation = kNone;
};

struct CarriedTranslation {
    std::vector<CarriedEntry> Entries;    // the new translation, in the order written
    std::vector<TodoRow> Todo;            // the rows written untranslated, in the order of Entries
    std::vector<Suggestion> Suggestions;  // for each row of Todo, once AddSuggestions has looked for them
    std::vector<std::uint32_t> SharedIds; // the entries (ascending) whose ID has other entries too
    CarryCounts Counts;

    // Entry i's ID and text, valid as long as the table and the old translation are, and unchanged.
    strio::StrEntryView Entry(std::size_t i) const noexcept;

    const table::ComparisonTable* Table = nullptr;     // the table carried from
    const strio::PackedStrList* Translation = nullptr; // the old translation
    TranslationPairs Pairs; // the old translation's entries paired with those of its original
};

// One entry for every row with a state ("追加", "更新" or "同一"), under the row's ID, in display order, except that
// the rows of one ID stand in the order that the new original (the file merged last) has them: the carried file,
// taken as the next version's translation with the new original as its original, pairs entry by entry. A row is
// carried, with the old translation's text, when
//  - the translation's original has an entry of the row's ID (as the merge matches IDs) with the row's current
//    text, byte for byte; rows of one ID take such entries in turn, in the new original's order;
//  - the old translation has the entry that goes with that one (TranslationPairs.h);
//  - and that translated text is no untranslated copy (IsUntranslatedCopy).
// Every other row is written with its current text and goes to the to-do list (in the order of the entries), with
// the translated text that goes with it: the one of its original's entry, else the old translation's entry of its
// ID at the row's place among the rows of that ID in the new original's order (the one paired with the original's
// entry at that place). `progress` gets one step per row and may be null.
CarriedTranslation CarryTranslation(const table::ComparisonTable& rows, const strio::PackedStrList& original,
                                    const strio::PackedStrList& oldTranslation,
                                    table::MergeProgress* progress = nullptr);

// What changed in a row to translate since the translation's original (not since the file merged before it, which
// may be the same version): Added where the original lacks its entry, Updated where the entry's text differs (the
// text it had in `previous`), else Identical. `text` is the row's current text.
table::RowState TodoState(const TodoRow& todo, std::string_view text, const strio::PackedStrList& original,
                          std::string_view& previous);

// Looks for a suggestion for each row to translate (Suggest.h), in the old translation and its original. With
// `putExact`, each exact suggestion is written in place of its row's current text; the row stays to translate,
// on the to-do list and among the untranslated, so that whoever fills the list or reviews the file sees it.
void AddSuggestions(CarriedTranslation& carried, const strio::PackedStrList& original, bool putExact);

// The memory AddSuggestions looks in, made from the old translation and its original alone: it can be made on a
// thread of its own while the files are merged. Both lists must outlive it.
class SuggestionMemory {
public:
    SuggestionMemory(const strio::PackedStrList& original, const strio::PackedStrList& oldTranslation);
    // The same with the lists already paired (a carry's Pairs), which saves pairing them again.
    SuggestionMemory(const strio::PackedStrList& original, const strio::PackedStrList& oldTranslation,
                     TranslationPairs pairs);
    SuggestionMemory(const SuggestionMemory&) = delete;
    SuggestionMemory& operator=(const SuggestionMemory&) = delete;

    const TranslationMemory& Memory() const noexcept { return memory_; }

private:
    TranslationPairs pairs_; // the memory reads them
    TranslationMemory memory_;
};
// AddSuggestions with a memory made for the same old translation and original.
void AddSuggestions(CarriedTranslation& carried, const SuggestionMemory& memory, bool putExact);

// "書込：N 引継：K 未翻訳：M", and " 候補：S" where suggestions were looked for; UTF-8.
std::string CarryText(const CarryCounts& counts);

// The warnings that a wrong translation or original was most likely named, a line each, or empty: where nothing
// was carried although the old translation holds IDs of the new original, "引継：0 — 翻訳とその原文の指定を確かめて
// ください"; where the translation and its original do not hold the same IDs as often, "翻訳と原文の ID が N 件
// 食い違っています — 原文の指定を確かめてください".
std::string CarryWarning(const CarryCounts& counts);

} // namespace translation
