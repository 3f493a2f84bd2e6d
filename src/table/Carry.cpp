#include "Carry.h"

#include "HugePages.h"
#include "LocaleKey.h"
#include "NameIndex.h"

#include <exception>
#include <optional>
#include <thread>

namespace table {

static_assert(TodoRow::kNone == NameIndex::kNone);

namespace {

constexpr std::size_t kParallelFrom = 20'000; // rows and entries from which the index is built on a second thread

// The fold keys of the rows that are written, the rows with a state, in display order.
struct RowKeys {
    std::string keys;
    std::vector<std::size_t> keyEnd;
    std::vector<std::size_t> hashes;
    std::vector<std::uint32_t> positions;

    explicit RowKeys(const ComparisonTable& rows) {
        std::size_t bytes = 0;
        for (const Row& row : rows.rows())
            bytes += row.Id.size();
        keys.reserve(bytes + bytes / 2 + 16); // UTF-8 takes 3 bytes where Shift_JIS takes 2
        keyEnd.reserve(rows.size());
        hashes.reserve(rows.size());
        positions.reserve(rows.size());
        for (std::size_t pos = 0; pos < rows.size(); ++pos) {
            if (rows.at(pos).State == RowState::None)
                continue;
            const std::size_t begin = keys.size();
            AppendFoldKey(rows.at(pos).Id, keys);
            keyEnd.push_back(keys.size());
            hashes.push_back(NameIndex::Hash(std::string_view(keys).substr(begin)));
            positions.push_back(static_cast<std::uint32_t>(pos));
        }
    }

    std::string_view Key(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : keyEnd[i - 1];
        return std::string_view(keys).substr(begin, keyEnd[i] - begin);
    }
};

// Indexes the old translation and keys the rows, the two at once where both are large.
std::optional<NameIndex> IndexAndKey(const strio::StrList& oldTranslation, const ComparisonTable& rows,
                                     std::optional<RowKeys>& rowKeys) {
    std::optional<NameIndex> index;
    if (rows.size() < kParallelFrom || oldTranslation.size() < kParallelFrom ||
        std::thread::hardware_concurrency() < 2) {
        index.emplace(oldTranslation);
        rowKeys.emplace(rows);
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
        rowKeys.emplace(rows);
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
                                    MergeProgress* progress) {
    if (progress)
        progress->SetMaximum(static_cast<std::int64_t>(rows.size()));
    std::optional<RowKeys> rowKeys;
    const std::optional<NameIndex> index = IndexAndKey(oldTranslation, rows, rowKeys);
    const std::size_t written = rowKeys->positions.size();
    CarriedTranslation carried;
    carried.Entries.reserve(written);
    // The rows go in batches, whose look-ups and copies wait for memory together.
    constexpr std::size_t kBatch = NameIndex::kBatch;
    std::string_view key[kBatch];
    std::uint32_t line[kBatch];
    std::size_t stepped = 0;
    for (std::size_t first = 0; first < written; first += kBatch) {
        const std::size_t count = std::min(kBatch, written - first);
        for (std::size_t k = 0; k < count; ++k)
            key[k] = rowKeys->Key(first + k);
        index->FirstOfBatch(key, &rowKeys->hashes[first], count, line);
        for (std::size_t k = 0; k < count; ++k)
            if (line[k] != NameIndex::kNone)
                PrefetchAddress(&oldTranslation[line[k]]);
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint32_t pos = rowKeys->positions[first + k];
            const Row& row = rows.at(pos);
            if (row.State == RowState::Identical && line[k] != NameIndex::kNone) {
                carried.Entries.emplace_back(row.Id, oldTranslation[line[k]].Text);
                ++carried.Counts.Carried;
            } else {
                carried.Entries.emplace_back(row.Id, row.Text);
                carried.Todo.push_back({pos, line[k]});
                ++carried.Counts.Untranslated;
            }
        }
        if (progress) {
            const std::size_t done = rowKeys->positions[first + count - 1] + 1;
            progress->Step(static_cast<std::int64_t>(done - stepped));
            stepped = done;
        }
    }
    if (progress && stepped < rows.size())
        progress->Step(static_cast<std::int64_t>(rows.size() - stepped));
    carried.Counts.Written = static_cast<std::int64_t>(written);
    return carried;
}

std::string CarryText(const CarryCounts& counts) {
    return "書込：" + std::to_string(counts.Written) + " 引継：" + std::to_string(counts.Carried) + " 未翻訳：" +
           std::to_string(counts.Untranslated);
}

} // namespace table
