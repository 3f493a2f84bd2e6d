#include "NameIndex.h"

#include "HugePages.h"
#include "LineSorter.h"
#include "LocaleKey.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <stdexcept>
#include <utility>

namespace table {

namespace {

// Sizes a vector that is about to be filled, on huge pages where the system has them.
template <typename T> void Allocate(std::vector<T>& v, std::size_t count, const T& value) {
    v.reserve(count);
    AdviseLargePages(v.data(), count * sizeof(T));
    v.assign(count, value);
}

} // namespace

NameIndex::NameIndex(const strio::StrList& lines) {
    if (lines.size() >= kSpent)
        throw std::length_error("too many lines for the name index");
    std::size_t bytes = 0;
    for (const strio::StrEntry& e : lines)
        bytes += e.Id.size();
    keys_.reserve(bytes + bytes / 2 + 16); // UTF-8 takes 3 bytes where Shift_JIS takes 2
    AdviseLargePages(keys_.data(), keys_.capacity());
    Allocate(keyEnd_, lines.size(), std::size_t{0});
    Allocate(next_, lines.size(), kNone);
    Allocate(slots_, std::bit_ceil(std::max<std::size_t>(16, lines.size() * 2)), Slot{});
    mask_ = slots_.size() - 1;
    // Lines go in batches: the slots of a whole batch are fetched from memory before the first is filled.
    std::size_t hashes[kBatch];
    for (std::size_t first = 0; first < lines.size(); first += kBatch) {
        const std::size_t count = std::min(kBatch, lines.size() - first);
        for (std::size_t k = 0; k < count; ++k) {
            AppendFoldKey(lines[first + k].Id, keys_);
            keyEnd_[first + k] = keys_.size();
            hashes[k] = Hash(KeyOf(static_cast<std::uint32_t>(first + k)));
            Prefetch(hashes[k]);
        }
        for (std::size_t k = 0; k < count; ++k)
            Insert(static_cast<std::uint32_t>(first + k), hashes[k]);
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

void NameIndex::Insert(std::uint32_t line, std::size_t hash) {
    {
        const std::string_view key = KeyOf(line);
        if (Slot* slot = Find(key, hash)) {
            // Chained last line first while the lines come in; turned round below.
            const std::uint32_t head = slot->line - 1;
            if (next_[head] == kNone)
                multi_.push_back(static_cast<std::size_t>(slot - slots_.data()));
            next_[line] = head;
            slot->line = line + 1;
            return;
        }
    }
    std::size_t s = hash & mask_;
    while (slots_[s].line != 0)
        s = (s + 1) & mask_;
    slots_[s] = Slot{static_cast<std::uint32_t>(hash >> 32), line + 1};
}

void NameIndex::SortGroups(const strio::StrList& lines, LineSorter& sorter) {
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

std::size_t NameIndex::Hash(std::string_view key) noexcept {
    return std::hash<std::string_view>{}(key);
}

void NameIndex::Prefetch(std::size_t hash) const noexcept {
    PrefetchAddress(&slots_[hash & mask_]);
}

std::string_view NameIndex::KeyOf(std::uint32_t line) const noexcept {
    const std::size_t begin = line == 0 ? 0 : keyEnd_[line - 1];
    return std::string_view(keys_).substr(begin, keyEnd_[line] - begin);
}

const NameIndex::Slot* NameIndex::Find(std::string_view key, std::size_t hash) const noexcept {
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t s = hash & mask_; slots_[s].line != 0; s = (s + 1) & mask_) {
        const Slot& slot = slots_[s];
        if (slot.tag == tag && KeyOf((slot.line & ~kSpent) - 1) == key)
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
    // Each round fetches for the whole batch what the next one reads: the slots, then where the candidates' keys
    // lie, then the keys. The look-ups themselves are those of First.
    for (std::size_t k = 0; k < count; ++k)
        Prefetch(hashes[k]);
    for (std::size_t k = 0; k < count; ++k) {
        lines[k] = kNone;
        const auto tag = static_cast<std::uint32_t>(hashes[k] >> 32);
        for (std::size_t s = hashes[k] & mask_; slots_[s].line != 0; s = (s + 1) & mask_) {
            if (slots_[s].tag == tag) {
                lines[k] = (slots_[s].line & ~kSpent) - 1;
                PrefetchAddress(&keyEnd_[lines[k]]);
                if (lines[k] > 0)
                    PrefetchAddress(&keyEnd_[lines[k] - 1]);
                break;
            }
        }
    }
    for (std::size_t k = 0; k < count; ++k)
        if (lines[k] != kNone)
            PrefetchAddress(KeyOf(lines[k]).data());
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

} // namespace table
