#pragma once

#include "uTarvStrIo.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace table {

class LineSorter;

// The lines of a loaded list grouped by the fold key of their names (see LocaleKey.h). Each group chains its
// remaining lines, in file order until SortGroups puts them in the order of the list sort, so "the first
// remaining line with this name" is one hash look-up instead of a scan of the list.
class NameIndex {
public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    // Entries are taken as already split into name (Id) and value (Text).
    explicit NameIndex(const strio::StrList& lines);

    // Puts the lines of every group that holds more than one into sorted order.
    void SortGroups(const strio::StrList& lines, LineSorter& sorter);

    static std::size_t Hash(std::string_view key) noexcept;
    // Asks the processor for the slot of `hash` ahead of Take.
    void Prefetch(std::size_t hash) const noexcept;

    // The first remaining line whose name has the fold key `key` (with hash `hash`), left in place; kNone when
    // there is none.
    std::uint32_t First(std::string_view key, std::size_t hash) const noexcept;
    // First for each of `count` keys with their hashes, into `lines`; faster than one by one for batches of about
    // kBatch, whose look-ups wait for memory together.
    static constexpr std::size_t kBatch = 16;
    void FirstOfBatch(const std::string_view* keys, const std::size_t* hashes, std::size_t count,
                      std::uint32_t* lines) const noexcept;

    // Removes and returns the first remaining line whose name has the fold key `key` (with hash `hash`);
    // kNone when there is none.
    std::uint32_t Take(std::string_view key, std::size_t hash) noexcept;

private:
    // A group's slot names its first remaining line, plus one; once the last line is taken it keeps naming
    // that line, for its key, with kSpent set. 0 marks a free slot.
    struct Slot {
        std::uint32_t tag = 0; // high bits of the key's hash
        std::uint32_t line = 0;
    };
    static constexpr std::uint32_t kSpent = 0x80000000u;

    std::string_view KeyOf(std::uint32_t line) const noexcept;
    void Insert(std::uint32_t line, std::size_t hash);
    const Slot* Find(std::string_view key, std::size_t hash) const noexcept;
    Slot* Find(std::string_view key, std::size_t hash) noexcept;

    std::string keys_;                // the names' fold keys, one after the other
    std::vector<std::size_t> keyEnd_; // where line i's key ends in keys_
    std::vector<std::uint32_t> next_; // the next line of the same group, or kNone
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::vector<std::size_t> multi_; // slots of the groups that hold more than one line
};

} // namespace table
