/*
 * Builds a hash table over the names of a list and answers which line is the first remaining one
 * with a given fold key. Lines with equal keys share one slot and are chained through an array of
 * next lines, so a group costs one probe however long it is. The constructor fills the table batch
 * by batch and then puts the chains into file order; SortGroups may reorder them before lines are
 * taken. Look-ups go through Find, and Take moves a slot along its chain. KeyBatch gathers folded
 * names so that their look-ups can share the prefetch rounds.
 */
#include "NameIndex.h"

#include "FreshPages.h"
#include "LineSorter.h"
#include "LocaleKey.h"
#include "Prefetch.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <utility>

namespace table {

// The list's type is erased here: lambdas without captures convert to plain function pointers, so
// one constructor and one set of look-ups serve every kind of list. Only the address of the list
// is kept.
NameIndex::NameIndex(const strio::StrList& lines)
    : NameIndex(
          &lines, lines.size(),
          [](const void* l, std::uint32_t i) noexcept {
              return std::string_view((*static_cast<const strio::StrList*>(l))[i].Id);
          },
          [](const void* l, std::uint32_t i) noexcept -> const void* {
              return &(*static_cast<const strio::StrList*>(l))[i];
          }) {}

NameIndex::NameIndex(const strio::PackedStrList& lines)
    : NameIndex(
          &lines, lines.size(),
          [](const void* l, std::uint32_t i) noexcept { return (*static_cast<const strio::PackedStrList*>(l))[i].Id; },
          [](const void* l, std::uint32_t i) noexcept {
              return static_cast<const strio::PackedStrList*>(l)->EntryAddress(i);
          }) {}

NameIndex::NameIndex(const std::vector<std::string_view>& names)
    : NameIndex(
          &names, names.size(),
          [](const void* l, std::uint32_t i) noexcept {
              return (*static_cast<const std::vector<std::string_view>*>(l))[i];
          },
          [](const void* l, std::uint32_t i) noexcept -> const void* {
              // The entry fetched ahead is the name's own characters, since a bare name has no
              // other record.
              return (*static_cast<const std::vector<std::string_view>*>(l))[i].data();
          }) {}

NameIndex::NameIndex(const void* lines, std::size_t count, NameOf nameOf, EntryOf entryOf)
    : lines_(lines), nameOf_(nameOf), entryOf_(entryOf) {
    // A slot stores line + 1 and uses the top bit as kSpent, so line numbers plus one must stay
    // below 0x80000000.
    if (count >= kSpent)
        throw std::length_error("too many lines for the name index");
    strio::AssignFresh(keyEnd_, count, std::uint32_t{0});
    strio::AssignFresh(next_, count, kNone);
    // At most half full, so that a look-up seldom probes more than a slot or two.
    strio::AssignFresh(slots_, std::bit_ceil(std::max<std::size_t>(16, count + count / 2)), Slot{});
    // The slot count is a power of two, so masking replaces a modulo: 1000 lines ask for 1500
    // slots and get 2048, mask 2047. There are more slots than lines, and the free ones are what
    // end the probing loops.
    mask_ = slots_.size() - 1;
    // Lines go in batches: the slots of a whole batch are fetched from memory before the first is filled.
    std::string batchKeys;
    std::size_t batchEnd[kBatch];
    std::size_t hash[kBatch];
    for (std::size_t first = 0; first < count; first += kBatch) {
        const std::size_t n = std::min(kBatch, count - first);
        batchKeys.clear();
        for (std::size_t k = 0; k < n; ++k) {
            const std::string_view id = nameOf_(lines_, static_cast<std::uint32_t>(first + k));
            const std::size_t begin = batchKeys.size();
            AppendFoldKey(id, batchKeys);
            // This view is used only within this turn, because the next append may move the
            // buffer. The second loop cuts the keys out again by their end offsets.
            const std::string_view key = std::string_view(batchKeys).substr(begin);
            if (!IsAscii(id)) {
                // Key ends are kept as 32-bit offsets, so the joined keys must not outgrow them.
                if (keys_.size() + key.size() > std::numeric_limits<std::uint32_t>::max())
                    throw std::length_error("names too long for the name index");
                keys_ += key;
            }
            // Set for ASCII names too, which leaves them an empty range that HasKey recognises. An
            // ASCII name, one with a 5-byte key and another ASCII name give the ends 0, 5, 5.
            keyEnd_[first + k] = static_cast<std::uint32_t>(keys_.size());
            batchEnd[k] = batchKeys.size();
            hash[k] = Hash(key);
            Prefetch(hash[k]);
        }
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t begin = k == 0 ? 0 : batchEnd[k - 1];
            Insert(static_cast<std::uint32_t>(first + k),
                   std::string_view(batchKeys).substr(begin, batchEnd[k] - begin), hash[k]);
        }
    }
    for (std::size_t s : multi_) {
        std::uint32_t reversed = kNone;
        for (std::uint32_t i = slots_[s].line - 1; i != kNone;) {
            const std::uint32_t after = next_[i];
            next_[i] = reversed;
            reversed = i;
            i = after;
        }
        slots_[s].line = reversed + 1;
    }
}

void NameIndex::Insert(std::uint32_t line, std::string_view key, std::size_t hash) {
    if (Slot* slot = Find(key, hash)) {
        // Chained last line first while the lines come in; turned round below.
        const std::uint32_t head = slot->line - 1;
        // The head has no successor only while the group holds a single line, so each slot is
        // recorded once, when its second line arrives.
        if (next_[head] == kNone)
            multi_.push_back(static_cast<std::size_t>(slot - slots_.data()));
        next_[line] = head;
        slot->line = line + 1;
        return;
    }
    std::size_t s = hash & mask_;
    while (slots_[s].line != 0)
        s = (s + 1) & mask_;
    slots_[s] = Slot{static_cast<std::uint32_t>(hash >> 32), line + 1};
}

// Call this before Take has emptied any of these groups: the slot is read here without masking
// kSpent. The members are line numbers of the indexed list, so `lines` must be that list.
void NameIndex::SortGroups(const strio::PackedStrList& lines, LineSorter& sorter) {
    std::vector<std::uint32_t> members;
    for (std::size_t s : multi_) {
        members.clear();
        for (std::uint32_t i = slots_[s].line - 1; i != kNone; i = next_[i])
            members.push_back(i);
        sorter.Sort(lines, members);
        for (std::size_t k = 0; k + 1 < members.size(); ++k)
            next_[members[k]] = members[k + 1];
        next_[members.back()] = kNone;
        slots_[s].line = members.front() + 1;
    }
}

void NameIndex::Prefetch(std::size_t hash) const noexcept {
    PrefetchAddress(&slots_[hash & mask_]);
}

void NameIndex::PrefetchLine(std::size_t hash) const noexcept {
    // Only the home slot is looked at, without comparing tags. After a collision the wrong line is
    // fetched, which costs time but cannot change a result.
    if (const std::uint32_t line = slots_[hash & mask_].line; line != 0) {
        const std::uint32_t i = (line & ~kSpent) - 1;
        PrefetchAddress(entryOf_(lines_, i));
        PrefetchAddress(&next_[i]);
        if (!keys_.empty())
            PrefetchAddress(&keyEnd_[i]);
    }
}

void NameIndex::PrefetchName(std::size_t hash) const noexcept {
    if (const std::uint32_t line = slots_[hash & mask_].line; line != 0)
        PrefetchAddress(nameOf_(lines_, (line & ~kSpent) - 1).data());
}

// Whether line `line`'s name has the fold key `key`.
bool NameIndex::HasKey(std::uint32_t line, std::string_view key) const noexcept {
    if (!keys_.empty()) {
        const std::uint32_t begin = line == 0 ? 0 : keyEnd_[line - 1];
        // An empty range means that no key was kept for this line, and the name itself is compared
        // below.
        if (keyEnd_[line] != begin)
            return std::string_view(keys_).substr(begin, keyEnd_[line] - begin) == key;
    }
    const std::string_view name = nameOf_(lines_, line);
    // No key kept: the name is ASCII (or empty), and its key is the name with the letters lowered.
    return IsFoldKeyOfAscii(name, key);
}

// Slots are never freed, so a free one proves the key absent. Spent slots are still found, and the
// callers check kSpent themselves. The tag spares most reads of names that merely share a probe
// path.
const NameIndex::Slot* NameIndex::Find(std::string_view key, std::size_t hash) const noexcept {
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t s = hash & mask_; slots_[s].line != 0; s = (s + 1) & mask_) {
        const Slot& slot = slots_[s];
        if (slot.tag == tag && HasKey((slot.line & ~kSpent) - 1, key))
            return &slot;
    }
    return nullptr;
}

NameIndex::Slot* NameIndex::Find(std::string_view key, std::size_t hash) noexcept {
    return const_cast<Slot*>(std::as_const(*this).Find(key, hash));
}

std::uint32_t NameIndex::First(std::string_view key, std::size_t hash) const noexcept {
    const Slot* slot = Find(key, hash);
    return !slot || (slot->line & kSpent) ? kNone : slot->line - 1;
}

void NameIndex::FirstOfBatch(const std::string_view* keys, const std::size_t* hashes, std::size_t count,
                             std::uint32_t* lines) const noexcept {
    // Each round fetches for the whole batch what the next one reads. The look-ups themselves are those of First.
    for (std::size_t k = 0; k < count; ++k)
        Prefetch(hashes[k]);
    for (std::size_t k = 0; k < count; ++k)
        PrefetchLine(hashes[k]);
    for (std::size_t k = 0; k < count; ++k)
        PrefetchName(hashes[k]);
    for (std::size_t k = 0; k < count; ++k)
        lines[k] = First(keys[k], hashes[k]);
}

std::uint32_t NameIndex::Take(std::string_view key, std::size_t hash) noexcept {
    Slot* slot = Find(key, hash);
    if (!slot || (slot->line & kSpent))
        return kNone;
    const std::uint32_t line = slot->line - 1;
    slot->line = next_[line] == kNone ? (line + 1) | kSpent : next_[line] + 1;
    return line;
}

// The batch must not be full, as the arrays are written without a check. Offsets are stored rather
// than views because keys_ may move as it grows.
void KeyBatch::Add(std::string_view name) {
    const std::size_t begin = keys_.size();
    AppendFoldKey(name, keys_);
    end_[count_] = keys_.size();
    hash_[count_] = NameIndex::Hash(std::string_view(keys_).substr(begin));
    ++count_;
}

void KeyBatch::First(const NameIndex& index, std::uint32_t* lines) const noexcept {
    std::string_view keys[NameIndex::kBatch];
    for (std::size_t k = 0; k < count_; ++k) {
        const std::size_t begin = k == 0 ? 0 : end_[k - 1];
        keys[k] = std::string_view(keys_).substr(begin, end_[k] - begin);
    }
    index.FirstOfBatch(keys, hash_, count_, lines);
}

} // namespace table
