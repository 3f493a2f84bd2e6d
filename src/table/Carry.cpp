#include "Carry.h"

#include "HugePages.h"
#include "LocaleKey.h"
#include "NameIndex.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

namespace table {

static_assert(TodoRow::kNone == NameIndex::kNone);

namespace {

constexpr std::size_t kParallelFrom = 20'000; // rows and entries from which the index is built on a second thread

// The fold keys of the rows that are looked up in the old translation, in display order: the rows with a state,
// or only the "同一" ones.
struct RowKeys {
    std::string keys;
    std::vector<std::size_t> keyEnd;
    std::vector<std::size_t> hashes;

    RowKeys(const ComparisonTable& rows, bool identicalOnly) {
        std::size_t bytes = 0;
        for (const Row& row : rows.rows())
            bytes += row.Id.size();
        keys.reserve(bytes + bytes / 2 + 16); // UTF-8 takes 3 bytes where Shift_JIS takes 2
        keyEnd.reserve(rows.size());
        hashes.reserve(rows.size());
        for (const Row& row : rows.rows()) {
            if (!LooksUp(row, identicalOnly))
                continue;
            const std::size_t begin = keys.size();
            AppendFoldKey(row.Id, keys);
            keyEnd.push_back(keys.size());
            hashes.push_back(NameIndex::Hash(std::string_view(keys).substr(begin)));
        }
    }

    static bool LooksUp(const Row& row, bool identicalOnly) noexcept {
        return identicalOnly ? row.State == RowState::Identical : row.State != RowState::None;
    }

    std::size_t size() const noexcept { return keyEnd.size(); }

    std::string_view Key(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : keyEnd[i - 1];
        return std::string_view(keys).substr(begin, keyEnd[i] - begin);
    }
};

// Indexes the old translation and keys the rows, the two at once where both are large.
std::optional<NameIndex> IndexAndKey(const strio::StrList& oldTranslation, const ComparisonTable& rows,
                                     bool identicalOnly, std::optional<RowKeys>& rowKeys) {
    std::optional<NameIndex> index;
    if (rows.size() < kParallelFrom || oldTranslation.size() < kParallelFrom ||
        std::thread::hardware_concurrency() < 2) {
        index.emplace(oldTranslation);
        rowKeys.emplace(rows, identicalOnly);
        return index;
    }
    std::exception_ptr failure;
    std::thread builder([&] {
        try {
            index.emplace(oldTranslation);
        } catch (...) {
            failure = std::current_exception(); // rethrown once the builder is done
        }
    });
    try {
        rowKeys.emplace(rows, identicalOnly);
    } catch (...) {
        builder.join();
        throw;
    }
    builder.join();
    if (failure)
        std::rethrow_exception(failure);
    return index;
}

} // namespace

CarriedTranslation CarryTranslation(const ComparisonTable& rows, const strio::StrList& oldTranslation,
                                    MergeProgress* progress, TodoTranslations todoTranslations) {
    if (progress)
        progress->SetMaximum(static_cast<std::int64_t>(rows.size()));
    const bool identicalOnly = todoTranslations == TodoTranslations::NotWanted;
    std::optional<RowKeys> rowKeys;
    const std::optional<NameIndex> index = IndexAndKey(oldTranslation, rows, identicalOnly, rowKeys);
    // The look-ups go in batches, which wait for memory together.
    const std::size_t lookedUp = rowKeys->size();
    std::vector<std::uint32_t> found(lookedUp);
    constexpr std::size_t kBatch = NameIndex::kBatch;
    std::string_view key[kBatch];
    for (std::size_t first = 0; first < lookedUp; first += kBatch) {
        const std::size_t count = std::min(kBatch, lookedUp - first);
        for (std::size_t k = 0; k < count; ++k)
            key[k] = rowKeys->Key(first + k);
        index->FirstOfBatch(key, &rowKeys->hashes[first], count, &found[first]);
        for (std::size_t k = 0; k < count; ++k)
            if (found[first + k] != NameIndex::kNone)
                PrefetchAddress(&oldTranslation[found[first + k]]);
    }
    rowKeys.reset();
    CarriedTranslation carried;
    carried.Entries.reserve(rows.size());
    constexpr std::size_t kStep = 4096; // rows per progress step
    std::size_t next = 0;
    for (std::size_t pos = 0; pos < rows.size(); ++pos) {
        const Row& row = rows.at(pos);
        if (progress && (pos + 1) % kStep == 0)
            progress->Step(static_cast<std::int64_t>(kStep));
        if (row.State == RowState::None)
            continue;
        const std::uint32_t line = RowKeys::LooksUp(row, identicalOnly) ? found[next++] : NameIndex::kNone;
        if (row.State == RowState::Identical && line != NameIndex::kNone) {
            carried.Entries.push_back({row.Id, oldTranslation[line].Text});
            ++carried.Counts.Carried;
        } else {
            carried.Entries.push_back({row.Id, row.Text});
            carried.Todo.push_back({static_cast<std::uint32_t>(pos), line});
            ++carried.Counts.Untranslated;
        }
    }
    if (progress && rows.size() % kStep != 0)
        progress->Step(static_cast<std::int64_t>(rows.size() % kStep));
    carried.Counts.Written = static_cast<std::int64_t>(carried.Entries.size());
    return carried;
}

std::string CarryText(const CarryCounts& counts) {
    return "書込：" + std::to_string(counts.Written) + " 引継：" + std::to_string(counts.Carried) + " 未翻訳：" +
           std::to_string(counts.Untranslated);
}

} // namespace table
