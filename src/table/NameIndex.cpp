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
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t begin = keys_.size();
        AppendFoldKey(lines[i].Id, keys_);
        keyEnd_[i] = keys_.size();
        const std::string_view key = std::string_view(keys_).substr(begin);
        const std::size_t hash = Hash(key);
        const auto line = static_cast<std::uint32_t>(i);
        if (Slot* slot = Find(key, hash)) {
            // Chained last line first while the lines come in; turned round below.
            const std::uint32_t head = slot->line - 1;
            if (next_[head] == kNone)
                multi_.push_back(static_cast<std::size_t>(slot - slots_.data()));
            next_[line] = head;
            slot->line = line + 1;
            continue;
        }
        std::size_t s = hash & mask_;
        while (slots_[s].line != 0)
            s = (s + 1) & mask_;
        slots_[s] = Slot{static_cast<std::uint32_t>(hash >> 32), line + 1};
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

std::uint32_t NameIndex::Take(std::string_view key, std::size_t hash) noexcept {
    Slot* slot = Find(key, hash);
    if (!slot || (slot->line & kSpent))
        return kNone;
    const std::uint32_t line = slot->line - 1;
    slot->line = next_[line] == kNone ? (line + 1) | kSpent : next_[line] + 1;
    return line;
}

} // namespace table
