#include "Carry.h"

#include "HugePages.h"
#include "LocaleKey.h"
#include "NameIndex.h"

namespace table {

static_assert(TodoRow::kNone == NameIndex::kNone);

CarriedTranslation CarryTranslation(const ComparisonTable& rows, const strio::StrList& oldTranslation,
                                    MergeProgress* progress) {
    if (progress)
        progress->SetMaximum(static_cast<std::int64_t>(rows.size()));
    CarriedTranslation carried;
    carried.Entries.reserve(rows.size());
    const NameIndex index(oldTranslation);
    // The rows go in batches, whose look-ups wait for memory together.
    constexpr std::size_t kBatch = NameIndex::kBatch;
    std::string keys;
    std::size_t keyEnd[kBatch];
    std::string_view key[kBatch];
    std::size_t hash[kBatch];
    std::uint32_t pos[kBatch];
    std::uint32_t line[kBatch];
    std::size_t stepped = 0;
    for (std::size_t next = 0; next < rows.size();) {
        std::size_t count = 0;
        keys.clear();
        for (; count < kBatch && next < rows.size(); ++next) {
            if (rows.at(next).State == RowState::None)
                continue;
            AppendFoldKey(rows.at(next).Id, keys);
            keyEnd[count] = keys.size();
            pos[count++] = static_cast<std::uint32_t>(next);
        }
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t begin = k == 0 ? 0 : keyEnd[k - 1];
            key[k] = std::string_view(keys).substr(begin, keyEnd[k] - begin);
            hash[k] = NameIndex::Hash(key[k]);
        }
        index.FirstOfBatch(key, hash, count, line);
        for (std::size_t k = 0; k < count; ++k)
            if (line[k] != NameIndex::kNone)
                PrefetchAddress(&oldTranslation[line[k]]);
        for (std::size_t k = 0; k < count; ++k) {
            const Row& row = rows.at(pos[k]);
            if (row.State == RowState::Identical && line[k] != NameIndex::kNone) {
                carried.Entries.push_back({row.Id, oldTranslation[line[k]].Text});
                ++carried.Counts.Carried;
            } else {
                carried.Entries.push_back({row.Id, row.Text});
                carried.Todo.push_back({pos[k], line[k]});
                ++carried.Counts.Untranslated;
            }
        }
        if (progress)
            progress->Step(static_cast<std::int64_t>(next - stepped));
        stepped = next;
    }
    carried.Counts.Written = static_cast<std::int64_t>(carried.Entries.size());
    return carried;
}

std::string CarryText(const CarryCounts& counts) {
    return "書込：" + std::to_string(counts.Written) + " 引継：" + std::to_string(counts.Carried) + " 未翻訳：" +
           std::to_string(counts.Untranslated);
}

} // namespace table
