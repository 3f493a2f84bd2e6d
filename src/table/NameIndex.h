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

    // Entries are taken as already split into name (Id) and value (Text). `lines` must outlive the index.
    explicit NameIndex(const strio::StrList& lines);
    explicit NameIndex(const strio::PackedStrList& lines);

    // Puts the lines of every group that holds more than one into sorted order.
    void SortGroups(const strio::PackedStrList& lines, LineSorter& sorter);

    static std::size_t Hash(std::string_view key) noexcept;
    // Ask the processor for what a look-up reads, in three rounds over a batch of look-ups, each round reading
    // what the round before fetched: the slot of `hash`, the place of the line that the slot names, that line's
    // name.
    void Prefetch(std::size_t hash) const noexcept;
    void PrefetchLine(std::size_t hash) const noexcept;
    void PrefetchName(std::size_t hash) const noexcept;

    // The first remaining line whose name has the fold key `key` (with hash `hash`), left in place; kNone when
    // there is none.
    std::uint32_t First(std::string_view key, std::size_t hash) const noexcept;
    // First for each of `count` keys with their hashes, into `lines`; faster than one by one for batches of about
    // kBatch, whose look-ups wait for memory together.
    static constexpr std::size_t kBatch = 32;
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

    // The list's name of line i, and where its entry is kept, whatever kind of list it is.
    using NameOf = std::string_view (*)(const void* lines, std::uint32_t line) noexcept;
    using EntryOf = const void* (*)(const void* lines, std::uint32_t line) noexcept;

    NameIndex(const void* lines, std::size_t count, NameOf nameOf, EntryOf entryOf);
    bool HasKey(std::uint32_t line, std::string_view key) const noexcept;
    void Insert(std::uint32_t line, std::string_view key, std::size_t hash);
    const Slot* Find(std::string_view key, std::size_t hash) const noexcept;
    Slot* Find(std::string_view key, std::size_t hash) noexcept;

    const void* lines_;
    NameOf nameOf_;
    EntryOf entryOf_;
    // The fold keys of the names that are not plain ASCII, one after the other; an ASCII name is its own key
    // with the letters lowered, and is compared as it stands in the list.
    std::string keys_;
    std::vector<std::uint32_t> keyEnd_; // where line i's key ends in keys_
    std::vector<std::uint32_t> next_;   // the next line of the same group, or kNone
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::vector<std::size_t> multi_; // slots of the groups that hold more than one line
};

} // namespace table
