#include "Carry.h"

#include "HugePages.h"
#include "LocaleKey.h"
#include "NameIndex.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>
#include <optional>
#include <thread>
#include <vector>

namespace table {

static_assert(TodoRow::kNone == NameIndex::kNone);

namespace {

constexpr std::size_t kParallelFrom = 20'000; // rows and entries from which two threads share the work

// Marks, while the rows are looked up, an entry whose row is "同一": carried if its ID has a translation.
constexpr std::uint32_t kIdentical = CarriedEntry::kNone - 1;

// Runs `work` on a second thread while `own` runs on this one, where the job is large enough and there is a second
// core; otherwise one after the other. The second thread's failure is rethrown once both are done.
template <typename Work, typename Own> void Beside(bool large, Work work, Own own) {
    if (!large || std::thread::hardware_concurrency() < 2) {
        work();
        own();
        return;
    }
    std::exception_ptr failure;
    std::thread helper([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    try {
        own();
    } catch (...) {
        helper.join();
        throw;
    }
    helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

// The entries whose IDs are looked up in the old translation, in display order, with the keys of the IDs, taken
// while the rows are gone through once.
struct LookUps {
    std::vector<std::uint32_t> entry; // position in the entries
    std::string keys;                 // the fold keys, one after the other
    std::vector<std::uint32_t> keyEnd;
    std::vector<std::size_t> hash;

    void Add(std::uint32_t at, std::string_view id) {
        entry.push_back(at);
        const std::size_t begin = keys.size();
        AppendFoldKey(id, keys);
        if (keys.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("IDs too long to look up");
        keyEnd.push_back(static_cast<std::uint32_t>(keys.size()));
        hash.push_back(NameIndex::Hash(std::string_view(keys).substr(begin)));
    }

    std::size_t size() const noexcept { return entry.size(); }

    std::string_view Key(std::size_t i) const noexcept {
        const std::size_t begin = i == 0 ? 0 : keyEnd[i - 1];
        return std::string_view(keys).substr(begin, keyEnd[i] - begin);
    }

    // Looks up the keys [first, last) in the index, into found[i]. The look-ups go in batches, which wait for
    // memory together.
    void In(const NameIndex& index, std::size_t first, std::size_t last, std::vector<std::uint32_t>& found) const {
        constexpr std::size_t kBatch = NameIndex::kBatch;
        std::string_view key[kBatch];
        for (std::size_t at = first; at < last; at += kBatch) {
            const std::size_t count = std::min(kBatch, last - at);
            for (std::size_t k = 0; k < count; ++k)
                key[k] = Key(at + k);
            index.FirstOfBatch(key, &hash[at], count, &found[at]);
        }
    }
};

} // namespace

CarriedTranslation CarryTranslation(const ComparisonTable& rows, const strio::StrList& oldTranslation,
                                    MergeProgress* progress, TodoTranslations todoTranslations) {
    if (progress)
        progress->SetMaximum(static_cast<std::int64_t>(rows.size()));
    const bool identicalOnly = todoTranslations == TodoTranslations::NotWanted;
    const bool large = rows.size() >= kParallelFrom && oldTranslation.size() >= kParallelFrom;
    CarriedTranslation carried;
    carried.rows = &rows;
    carried.translation = &oldTranslation;
    std::vector<CarriedEntry>& entries = carried.Entries;
    LookUps lookUps;

    // The old translation is indexed while the rows are gone through for the entries to write.
    std::optional<NameIndex> index;
    Beside(
        large, [&] { index.emplace(oldTranslation); },
        [&] {
            entries.reserve(rows.size());
            constexpr std::size_t kStep = 4096; // rows per progress step
            for (std::size_t pos = 0; pos < rows.size(); ++pos) {
                const Row& row = rows.at(pos);
                if (progress && (pos + 1) % kStep == 0)
                    progress->Step(static_cast<std::int64_t>(kStep));
                if (row.State == RowState::None)
                    continue;
                const bool identical = row.State == RowState::Identical;
                if (identical || !identicalOnly)
                    lookUps.Add(static_cast<std::uint32_t>(entries.size()), row.Id);
                entries.push_back({static_cast<std::uint32_t>(pos), identical ? kIdentical : CarriedEntry::kNone});
            }
            if (progress && rows.size() % kStep != 0)
                progress->Step(static_cast<std::int64_t>(rows.size() % kStep));
        });

    // The look-ups, half of them on a second thread.
    std::vector<std::uint32_t> found(lookUps.size());
    const std::size_t half = lookUps.size() / 2;
    Beside(
        large, [&] { lookUps.In(*index, half, lookUps.size(), found); }, [&] { lookUps.In(*index, 0, half, found); });
    index.reset();

    std::size_t next = 0;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        CarriedEntry& entry = entries[e];
        std::uint32_t line = TodoRow::kNone;
        if (next < lookUps.size() && lookUps.entry[next] == e)
            line = found[next++];
        if (entry.Translation == kIdentical && line != TodoRow::kNone) {
            entry.Translation = line;
            ++carried.Counts.Carried;
        } else {
            entry.Translation = CarriedEntry::kNone;
            carried.Todo.push_back({entry.Row, line});
            ++carried.Counts.Untranslated;
        }
    }
    carried.Counts.Written = static_cast<std::int64_t>(entries.size());
    return carried;
}

strio::StrEntryView CarriedTranslation::Entry(std::size_t i) const noexcept {
    constexpr std::size_t kAhead = 16;
    if (i + kAhead < Entries.size() && Entries[i + kAhead].Translation != CarriedEntry::kNone)
        PrefetchAddress(&(*translation)[Entries[i + kAhead].Translation]);
    const CarriedEntry& e = Entries[i];
    const Row& row = rows->at(e.Row);
    return {row.Id, e.Translation == CarriedEntry::kNone ? std::string_view(row.Text)
                                                         : std::string_view((*translation)[e.Translation].Text)};
}

std::string CarryText(const CarryCounts& counts) {
    return "書込：" + std::to_string(counts.Written) + " 引継：" + std::to_string(counts.Carried) + " 未翻訳：" +
           std::to_string(counts.Untranslated);
}

} // namespace table
