#include "Carry.h"

#include "LocaleKey.h"
#include "NameIndex.h"

namespace table {

CarriedTranslation CarryTranslation(const ComparisonTable& rows, const strio::StrList& oldTranslation,
                                    MergeProgress* progress) {
    if (progress)
        progress->SetMaximum(static_cast<std::int64_t>(rows.size()));
    CarriedTranslation carried;
    carried.Entries.reserve(rows.size());
    const NameIndex index(oldTranslation);
    std::string key;
    for (std::size_t pos = 0; pos < rows.size(); ++pos) {
        const Row& row = rows.at(pos);
        if (row.State != RowState::None) {
            key.clear();
            AppendFoldKey(row.Id, key);
            const std::uint32_t line = index.First(key, NameIndex::Hash(key));
            if (row.State == RowState::Identical && line != NameIndex::kNone) {
                carried.Entries.push_back({row.Id, oldTranslation[line].Text});
                ++carried.Counts.Carried;
            } else {
                carried.Entries.push_back({row.Id, row.Text});
                carried.Todo.push_back({static_cast<std::uint32_t>(pos), line});
                ++carried.Counts.Untranslated;
            }
        }
        if (progress)
            progress->Step(1);
    }
    carried.Counts.Written = static_cast<std::int64_t>(carried.Entries.size());
    return carried;
}

std::string CarryText(const CarryCounts& counts) {
    return "書込：" + std::to_string(counts.Written) + " 引継：" + std::to_string(counts.Carried) + " 未翻訳：" +
           std::to_string(counts.Untranslated);
}

} // namespace table
