#pragma once

#include "ComparisonTable.h"
#include "Merge.h"

#include <cstdint>
#include <limits>
#include <string>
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

struct CarriedTranslation {
    // The new translation, in display order: each ID and text is the row's or the old translation's own, valid as
    // long as the table and the old translation are, and unchanged.
    std::vector<strio::StrEntryView> Entries;
    std::vector<TodoRow> Todo; // the rows written untranslated, in display order
    CarryCounts Counts;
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
