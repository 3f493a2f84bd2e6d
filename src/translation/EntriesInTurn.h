#pragma once

#include "NameIndex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The entries of each ID of an indexed list, handed out one at a time in file order: the next entry of an ID that
// was not handed out yet, or the next one with a given text. This is how the entries of an ID that occurs several
// times go with those of another list: the first with the first, the second with the second.
namespace translation {

class EntriesInTurn {
public:
    static constexpr std::uint32_t kNone = table::NameIndex::kNone;

    // `ids` indexes a list of `count` entries, its groups in file order (nothing taken, not sorted); it must
    // outlive this.
    EntriesInTurn(const table::NameIndex& ids, std::size_t count) : ids_(ids), taken_(count, false) {}

    // The next entry not handed out yet of the ID whose first entry is `first` (NameIndex::First); kNone where
    // there is none left, or `first` is kNone.
    std::uint32_t Take(std::uint32_t first) {
        return TakeIf(first, [](std::uint32_t) { return true; });
    }

    // The same, among the entries that `accept` (called with an entry's position) takes.
    template <typename Accept> std::uint32_t TakeIf(std::uint32_t first, Accept accept) {
        if (first == kNone)
            return kNone;
        if (ids_.Next(first) == kNone) // an ID of one entry, the most common
            return !taken_[first] && accept(first) ? Hand(first) : kNone;
        if (start_.empty())
            start_.assign(taken_.size(), kUnset);
        // The entries handed out at the head of an ID are passed over once, not at every look-up.
        std::uint32_t& start = start_[first];
        std::uint32_t entry = start == kUnset ? first : start;
        while (entry != kNone && taken_[entry])
            entry = ids_.Next(entry);
        start = entry;
        for (; entry != kNone; entry = ids_.Next(entry))
            if (!taken_[entry] && accept(entry))
                return Hand(entry);
        return kNone;
    }

private:
    static constexpr std::uint32_t kUnset = kNone - 1;

    std::uint32_t Hand(std::uint32_t entry) {
        taken_[entry] = true;
        return entry;
    }

    const table::NameIndex& ids_;
    std::vector<bool> taken_;
    std::vector<std::uint32_t> start_; // for each ID of several entries, by its first: the first not handed out
};

} // namespace translation
