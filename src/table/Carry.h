#pragma once

#include "ByteBlocks.h"
#include "ComparisonTable.h"
#include "Merge.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// Carrying a translation over to a new version of its original: the table holds the merge of the original's
// versions, the last file merged being the new original; the old translation holds the translated texts of the
// previous version under the same IDs.
namespace table {

struct CarryCounts {
    std::int64_t Written = 0;      // entries written: the rows with a state
    std::int64_t Carried = 0;      // of them, with the old translation's text
    std::int64_t Untranslated = 0; // of them, with the new original's text, still to be translated
};

// A row written untranslated, and the old translation's entry for its ID (a changed entry's former translation).
struct TodoRow {
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t Row = 0;             // display position in the table
    std::uint32_t Translation = kNone; // position in the old translation, or kNone
};

// Whether the to-do list wants, for each row left to translate, the old translation's entry for its ID. Without
// it only the "同一" rows are looked up, the only ones that can be carried.
enum class TodoTranslations { Wanted, NotWanted };

// An entry of the new translation: the row at display position Row, with the text of the old translation's
// entry Translation, or with its own current text where Translation is kNone.
struct CarriedEntry {
    static constexpr std::uint32_t kNone = TodoRow::kNone;
    std::uint32_t Row = 0;
    std::uint32_t Translation = kNone;
    std::string_view Text; // where carried, a copy of that entry's text, held by the CarriedTranslation
};

struct CarriedTranslation {
    std::vector<CarriedEntry> Entries; // the new translation, in display order
    std::vector<TodoRow> Todo;         // the rows written untranslated, in display order
    CarryCounts Counts;

    // Entry i's ID and text, valid as long as the table and this are, and unchanged.
    strio::StrEntryView Entry(std::size_t i) const noexcept;

    const ComparisonTable* Table = nullptr; // the table carried from
    // The carried texts, copied in display order, so that the entries are written from memory read in order.
    // The entries' views point here: they are valid as long as this is held and left alone.
    strio::ByteBlocks Texts;
};

// One entry for every row, in display order, that the new original holds ("追加", "更新" or "同一"; a row
// without a state is gone from it): the row's ID with, for a "同一" row whose ID the old translation holds, that
// translation (IDs matched as the merge matches them, letter case ignored; of several entries with the ID, the
// first in the file); for every other row its current text, to be translated. `progress` gets one step per row
// and may be null. With TodoTranslations::NotWanted every to-do row's Translation is kNone.
CarriedTranslation CarryTranslation(const ComparisonTable& rows, const strio::StrList& oldTranslation,
                                    MergeProgress* progress = nullptr,
                                    TodoTranslations todoTranslations = TodoTranslations::Wanted);

// "書込：N 引継：K 未翻訳：M", UTF-8.
std::string CarryText(const CarryCounts& counts);

} // namespace table
