#pragma once

#include "uTarvStrIo.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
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
    // Over bare names, line i being names[i].
    explicit NameIndex(const std::vector<std::string_view>& names);

    // Puts the lines of every group that holds more than one into sorted order.
    void SortGroups(const strio::PackedStrList& lines, LineSorter& sorter);

    // The hash of a fold key. Its low bits pick a slot, its high ones are kept in the slot to tell keys apart
    // before their names are read.
    static std::size_t Hash(std::string_view key) noexcept {
        std::size_t hash = 0;
        HashWords<false>(key, hash);
        return hash;
    }
    // Where `name` is plain ASCII, the hash of its fold key (its bytes with the letters lowered), without making
    // the key; false for any other name.
    static bool HashOfAsciiName(std::string_view name, std::size_t& hash) noexcept {
        return HashWords<true>(name, hash);
    }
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

    // The line after `line` with the same name's key, or kNone: in file order until SortGroups, which sorts them.
    std::uint32_t Next(std::uint32_t line) const noexcept { return next_[line]; }

private:
    // Hashes the bytes of `text` eight at a time, the letters lowered first when `Lower`, which also gives false
    // where a byte is not ASCII.
    template <bool Lower> static bool HashWords(std::string_view text, std::size_t& hash) noexcept {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        std::uint64_t high = 0; // the high bits of every byte read
        // A default capture: `high` is used only when Lower, and clang calls a named capture left unused an error.
        const auto lower = [&](std::uint64_t w) {
            if constexpr (Lower) {
                high |= w;
                // Per byte below 0x80, no carry crossing bytes: 0x80 is set from 'A' up and from '[' up.
                const std::uint64_t fromA = w + kOnes * (0x80 - 'A');
                const std::uint64_t pastZ = w + kOnes * (0x80 - 'Z' - 1);
                w |= (fromA & ~pastZ & kOnes * 0x80) >> 2;
            }
            return w;
        };
        const char* p = text.data();
        std::size_t n = text.size();
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
        const auto mix = [&h](std::uint64_t w) {
            h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 29;
        };
        for (; n > 8; p += 8, n -= 8)
            mix(lower(Load<8>(p)));
        if (n >= 4)
            mix(lower(Load<4>(p) | Load<4>(p + n - 4) << 32));
        else if (n > 0)
            mix(lower(static_cast<unsigned char>(p[0]) | std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
                      std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 16));
        if ((high & kOnes * 0x80) != 0)
            return false;
        h ^= h >> 30;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 27;
        h *= 0x94D049BB133111EBull;
        h ^= h >> 31;
        hash = static_cast<std::size_t>(h);
        return true;
    }

    template <std::size_t Bytes> static std::uint64_t Load(const char* p) noexcept {
        std::conditional_t<Bytes == 8, std::uint64_t, std::uint32_t> w;
        std::memcpy(&w, p, Bytes);
        return w;
    }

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

// The fold keys of a batch of up to NameIndex::kBatch names, looked up together with FirstOfBatch.
class KeyBatch {
public:
    void clear() noexcept {
        keys_.clear();
        count_ = 0;
    }
    std::size_t size() const noexcept { return count_; }
    bool full() const noexcept { return count_ == NameIndex::kBatch; }
    void Add(std::string_view name);
    // The first remaining line of each name's group in `index`, or kNone, into lines[0] to lines[size() - 1].
    void First(const NameIndex& index, std::uint32_t* lines) const noexcept;

private:
    std::string keys_;
    std::size_t end_[NameIndex::kBatch];
    std::size_t hash_[NameIndex::kBatch];
    std::size_t count_ = 0;
};

} // namespace table
