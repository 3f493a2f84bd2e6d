#include "Carry.h"

#include "Beside.h"
#include "LocaleKey.h"
#include "NameIndex.h"
#include "Prefetch.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <vector>

namespace table {

static_assert(TodoRow::kNone == NameIndex::kNone);

namespace {

constexpr std::size_t kParallelFrom = 20'000; // rows and entries from which two threads share the work
constexpr std::size_t kAhead = 16;            // places by which memory is fetched ahead of its use

// Marks, while the rows are looked up, an entry whose row is "同一": carried if its ID has a translation.
constexpr std::uint32_t kIdentical = CarriedEntry::kNone - 1;

// The IDs of the rows looked up in the old translation, in display order, by their fold keys, taken in the one
// pass over the rows. Rows whose IDs have the same key form a group, found through a hash table; the lines of
// the old translation are then looked up in it, each group taking the first line with its key.
class LookUps {
public:
    static constexpr std::uint32_t kNone = CarriedEntry::kNone;

    void Add(std::uint32_t entry, std::string_view id) {
        entry_.push_back(entry);
        const std::size_t begin = keys_.size();
        AppendFoldKey(id, keys_);
        if (keys_.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("IDs too long to look up");
        keyEnd_.push_back(static_cast<std::uint32_t>(keys_.size()));
        hash_.push_back(NameIndex::Hash(std::string_view(keys_).substr(begin)));
    }

    // Adds the keys of `other`, whose entries' positions count from `firstEntry` on.
    void Append(LookUps&& other, std::uint32_t firstEntry) {
        const std::size_t keysBefore = keys_.size();
        if (keysBefore + other.keys_.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("IDs too long to look up");
        entry_.reserve(entry_.size() + other.entry_.size());
        keyEnd_.reserve(keyEnd_.size() + other.keyEnd_.size());
        keys_.reserve(keysBefore + other.keys_.size());
        for (std::uint32_t e : other.entry_)
            entry_.push_back(firstEntry + e);
        keys_ += other.keys_;
        for (std::uint32_t end : other.keyEnd_)
            keyEnd_.push_back(static_cast<std::uint32_t>(keysBefore + end));
        hash_.insert(hash_.end(), other.hash_.begin(), other.hash_.end());
        other = LookUps();
    }

    std::size_t size() const noexcept { return entry_.size(); }
    std::uint32_t Entry(std::size_t i) const noexcept { return entry_[i]; }
    // The first key whose entry is `entry` or later.
    std::size_t FirstFrom(std::uint32_t entry) const noexcept {
        return static_cast<std::size_t>(std::lower_bound(entry_.begin(), entry_.end(), entry) - entry_.begin());
    }

    // Groups the keys added: at most half of the slots are taken. The slot of the key a few places on is fetched
    // from memory while a key goes in.
    void Group() {
        slots_.assign(std::bit_ceil(std::max<std::size_t>(16, size() * 2)), Slot{});
        mask_ = slots_.size() - 1;
        group_.resize(size());
        for (std::size_t k = 0; k < size(); ++k) {
            if (k + kAhead < size())
                PrefetchAddress(&slots_[hash_[k + kAhead] & mask_]);
            const std::string_view key = Key(k);
            const Slot* slot = Find(hash_[k], [key](std::string_view other) { return key == other; });
            if (slot) {
                group_[k] = slot->group - 1;
                continue;
            }
            std::size_t s = hash_[k] & mask_;
            while (slots_[s].group != 0)
                s = (s + 1) & mask_;
            slots_[s] = Slot{static_cast<std::uint32_t>(hash_[k] >> 32), static_cast<std::uint32_t>(k + 1)};
            group_[k] = static_cast<std::uint32_t>(k);
        }
        std::vector<std::size_t>().swap(hash_);
    }

    // For each group, the first of the lines [first, last) of `translation` with its key, into found[group]
    // (kNone for none); `found` has a place for every key added. The lines go in batches: the slots of a whole
    // batch are fetched from memory before the first is looked at.
    void Find(const strio::StrList& translation, std::size_t first, std::size_t last,
              std::vector<std::uint32_t>& found) const {
        constexpr std::size_t kBatch = NameIndex::kBatch;
        // An ASCII ID is hashed and compared as it stands; the others through their keys.
        std::string keys;
        std::size_t keyEnd[kBatch];
        std::size_t hash[kBatch];
        bool ascii[kBatch];
        for (std::size_t at = first; at < last; at += kBatch) {
            const std::size_t count = std::min(kBatch, last - at);
            keys.clear();
            for (std::size_t k = 0; k < count; ++k) {
                const std::string_view id = translation[at + k].Id;
                ascii[k] = NameIndex::HashOfAsciiName(id, hash[k]);
                if (!ascii[k]) {
                    const std::size_t begin = keys.size();
                    AppendFoldKey(id, keys);
                    hash[k] = NameIndex::Hash(std::string_view(keys).substr(begin));
                }
                keyEnd[k] = keys.size();
                PrefetchAddress(&slots_[hash[k] & mask_]);
            }
            // Then, where a slot's tag says the key may match, where the group's key lies, then the key itself.
            std::uint32_t group[kBatch];
            for (std::size_t k = 0; k < count; ++k) {
                const Slot& slot = slots_[hash[k] & mask_];
                group[k] = slot.group != 0 && slot.tag == static_cast<std::uint32_t>(hash[k] >> 32) ? slot.group : 0;
                if (group[k] != 0)
                    PrefetchAddress(&keyEnd_[group[k] - 1]);
            }
            for (std::size_t k = 0; k < count; ++k)
                if (group[k] != 0)
                    PrefetchAddress(keys_.data() + (group[k] == 1 ? 0 : keyEnd_[group[k] - 2]));
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t begin = k == 0 ? 0 : keyEnd[k - 1];
                const std::string_view id = translation[at + k].Id;
                const std::string_view key = std::string_view(keys).substr(begin, keyEnd[k] - begin);
                const Slot* slot =
                    ascii[k] ? Find(hash[k], [id](std::string_view other) { return IsFoldKeyOfAscii(id, other); })
                             : Find(hash[k], [key](std::string_view other) { return key == other; });
                if (slot && found[slot->group - 1] == kNone)
                    found[slot->group - 1] = static_cast<std::uint32_t>(at + k);
            }
        }
    }

    // The group of key i: the first key added with the same fold key.
    std::uint32_t GroupOf(std::size_t i) const noexcept { return group_[i]; }

private:
    struct Slot {
        std::uint32_t tag = 0;   // high bits of the key's hash
        std::uint32_t group = 0; // the group's first key, plus one; 0 marks a free slot
    };

    std::string_view Key(std::size_t i) const noexcept {
        const std::size_t begin = i == 0 ? 0 : keyEnd_[i - 1];
        return std::string_view(keys_).substr(begin, keyEnd_[i] - begin);
    }

    // The slot of the group whose key `matches`, among those whose keys have the hash `hash`.
    template <typename Matches> const Slot* Find(std::size_t hash, Matches matches) const noexcept {
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t s = hash & mask_; slots_[s].group != 0; s = (s + 1) & mask_)
            if (slots_[s].tag == tag && matches(Key(slots_[s].group - 1)))
                return &slots_[s];
        return nullptr;
    }

    std::vector<std::uint32_t> entry_; // the entry of each key, by position in the entries
    std::string keys_;                 // the fold keys, one after the other
    std::vector<std::uint32_t> keyEnd_;
    std::vector<std::size_t> hash_; // until grouped
    std::vector<std::uint32_t> group_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

// Goes through the rows [first, last) in display order for the entries to write and the IDs to look up.
// `progress`, where not null, gets a step per row.
void GoThrough(const ComparisonTable& rows, std::size_t first, std::size_t last, bool identicalOnly,
               std::vector<CarriedEntry>& entries, LookUps& lookUps, MergeProgress* progress) {
    entries.reserve(last - first);
    constexpr std::size_t kStep = 4096; // rows per progress step
    for (std::size_t pos = first; pos < last; ++pos) {
        const Row& row = rows.at(pos);
        if (progress && (pos - first + 1) % kStep == 0)
            progress->Step(static_cast<std::int64_t>(kStep));
        if (row.State == RowState::None)
            continue;
        const bool identical = row.State == RowState::Identical;
        if (identical || !identicalOnly)
            lookUps.Add(static_cast<std::uint32_t>(entries.size()), row.Id);
        entries.push_back({static_cast<std::uint32_t>(pos), identical ? kIdentical : CarriedEntry::kNone, {}});
    }
    if (progress && (last - first) % kStep != 0)
        progress->Step(static_cast<std::int64_t>((last - first) % kStep));
}

// The entries [first, last) settled, and what they add to the new translation.
struct Settled {
    std::vector<TodoRow> Todo;
    strio::ByteBlocks Texts;
    std::int64_t Carried = 0;
    std::int64_t Untranslated = 0;
};

// Settles the entries [first, last), whose keys start with key `key`: a "同一" entry whose ID has a translation is
// carried, its text copied, the others go to the to-do list. `lineOf(k)` gives key k's line in the translation or
// kNone; the lines a few keys on are fetched from memory while an entry is settled.
template <typename LineOf>
void Settle(std::vector<CarriedEntry>& entries, std::size_t first, std::size_t last, const LookUps& lookUps,
            std::size_t key, const LineOf& lineOf, const strio::StrList& translation, Settled& settled) {
    for (std::size_t e = first; e < last; ++e) {
        CarriedEntry& entry = entries[e];
        std::uint32_t line = TodoRow::kNone;
        if (key < lookUps.size() && lookUps.Entry(key) == e) {
            if (key + kAhead < lookUps.size()) {
                const std::uint32_t ahead = lineOf(key + kAhead);
                if (ahead != TodoRow::kNone)
                    PrefetchAddress(&translation[ahead]);
            }
            line = lineOf(key++);
        }
        if (entry.Translation == kIdentical && line != TodoRow::kNone) {
            entry.Translation = line;
            entry.Text = settled.Texts.Keep(translation[line].Text);
            ++settled.Carried;
        } else {
            entry.Translation = CarriedEntry::kNone;
            settled.Todo.push_back({entry.Row, line});
            ++settled.Untranslated;
        }
    }
}

} // namespace

CarriedTranslation CarryTranslation(const ComparisonTable& rows, const strio::StrList& oldTranslation,
                                    MergeProgress* progress, TodoTranslations todoTranslations) {
    if (progress)
        progress->SetMaximum(static_cast<std::int64_t>(rows.size()));
    const bool identicalOnly = todoTranslations == TodoTranslations::NotWanted;
    // Positions are kept in 32 bits, below the marks kIdentical and kNone.
    if (rows.size() >= kIdentical || oldTranslation.size() >= kIdentical)
        throw std::length_error("too many rows or entries to carry a translation over");
    const bool large = rows.size() >= kParallelFrom && oldTranslation.size() >= kParallelFrom;
    CarriedTranslation carried;
    carried.Table = &rows;
    std::vector<CarriedEntry>& entries = carried.Entries;

    // One pass over the rows, each half of them on a thread: the entries to write, and the keys of the IDs to look
    // up, grouped.
    LookUps lookUps;
    std::vector<CarriedEntry> laterEntries;
    LookUps laterLookUps;
    const std::size_t middle = large ? rows.size() / 2 : rows.size();
    strio::Beside(
        large, [&] { GoThrough(rows, middle, rows.size(), identicalOnly, laterEntries, laterLookUps, nullptr); },
        [&] {
            entries.reserve(rows.size());
            GoThrough(rows, 0, middle, identicalOnly, entries, lookUps, progress);
        });
    if (progress && middle < rows.size())
        progress->Step(static_cast<std::int64_t>(rows.size() - middle));
    lookUps.Append(std::move(laterLookUps), static_cast<std::uint32_t>(entries.size()));
    entries.insert(entries.end(), laterEntries.begin(), laterEntries.end());
    std::vector<CarriedEntry>().swap(laterEntries);
    lookUps.Group();

    // The lines of the old translation looked up in the groups, each half of them on a thread; a group takes
    // the first line of the first half that has its key, or else of the second half.
    const std::size_t half = oldTranslation.size() / 2;
    std::vector<std::uint32_t> found(lookUps.size(), LookUps::kNone);
    std::vector<std::uint32_t> foundLater(lookUps.size(), LookUps::kNone);
    strio::Beside(
        large, [&] { lookUps.Find(oldTranslation, half, oldTranslation.size(), foundLater); },
        [&] { lookUps.Find(oldTranslation, 0, half, found); });

    // Each entry settled, each half of them on a thread.
    const auto lineOf = [&](std::size_t key) {
        const std::uint32_t group = lookUps.GroupOf(key);
        return found[group] != LookUps::kNone ? found[group] : foundLater[group];
    };
    const std::size_t halfEntries = large ? entries.size() / 2 : entries.size();
    Settled settled, settledLater;
    strio::Beside(
        large,
        [&] {
            Settle(entries, halfEntries, entries.size(), lookUps,
                   lookUps.FirstFrom(static_cast<std::uint32_t>(halfEntries)), lineOf, oldTranslation, settledLater);
        },
        [&] { Settle(entries, 0, halfEntries, lookUps, 0, lineOf, oldTranslation, settled); });
    carried.Todo = std::move(settled.Todo);
    carried.Todo.insert(carried.Todo.end(), settledLater.Todo.begin(), settledLater.Todo.end());
    carried.Texts = std::move(settled.Texts);
    carried.Texts.Adopt(std::move(settledLater.Texts));
    carried.Counts.Carried = settled.Carried + settledLater.Carried;
    carried.Counts.Untranslated = settled.Untranslated + settledLater.Untranslated;
    carried.Counts.Written = static_cast<std::int64_t>(entries.size());
    return carried;
}

strio::StrEntryView CarriedTranslation::Entry(std::size_t i) const noexcept {
    const CarriedEntry& e = Entries[i];
    const Row& row = Table->at(e.Row);
    return {row.Id, e.Translation == CarriedEntry::kNone ? row.Text : e.Text};
}

std::string CarryText(const CarryCounts& counts) {
    return "書込：" + std::to_string(counts.Written) + " 引継：" + std::to_string(counts.Carried) + " 未翻訳：" +
           std::to_string(counts.Untranslated);
}

} // namespace table
