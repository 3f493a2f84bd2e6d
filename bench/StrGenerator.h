#pragma once

#include "uTarvStrIo.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Deterministic STR tables for benchmarks: the same entries on every machine and every run.
namespace strgen {

// splitmix64: small, fast and the same everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }

private:
    std::uint64_t state_;
};

// Shift_JIS characters: hiragana, katakana and a few kanji, two bytes each.
inline void AppendJapanese(std::string& out, Rng& rng, std::size_t chars) {
    static const char* const kChars[] = {
        "\x82\xA0", "\x82\xA2", "\x82\xA4", "\x82\xA6", "\x82\xA8", "\x82\xA9", "\x82\xAB", "\x82\xAD", "\x82\xAF",
        "\x82\xB1", "\x82\xB3", "\x82\xB5", "\x82\xB7", "\x82\xB9", "\x82\xBB", "\x82\xBD", "\x82\xBF", "\x82\xC2",
        "\x82\xC4", "\x82\xC6", "\x82\xC8", "\x82\xC9", "\x82\xCC", "\x82\xCD", "\x82\xE9", "\x82\xF0", "\x82\xF1",
        "\x83\x41", "\x83\x43", "\x83\x45", "\x83\x47", "\x83\x49", "\x83\x4A", "\x83\x4C", "\x83\x4E", "\x83\x52",
        "\x83\x58", "\x83\x5E", "\x83\x65", "\x83\x67", "\x83\x69", "\x83\x8B", "\x83\x93", "\x81\x5B", "\x95\x5C",
        "\x8E\x9A", "\x90\xDD", "\x92\xE8", "\x8D\x80", "\x96\xDA", "\x8A\x4A", "\x8E\x6E", "\x8F\x49", "\x97\xB9",
        "\x83\x5C", "\x97\x5C", "\x94\x5C", "\x8C\x9F", "\x8D\xF5", "\x95\xB6"};
    for (std::size_t i = 0; i < chars; ++i)
        out += kChars[rng.Below(sizeof kChars / sizeof kChars[0])];
}

inline void AppendAscii(std::string& out, Rng& rng, std::size_t chars) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,!?";
    for (std::size_t i = 0; i < chars; ++i)
        out += kLetters[rng.Below(sizeof kLetters - 1)];
}

inline void AppendHex(std::string& out, std::uint64_t n, int digits) {
    static const char kHex[] = "0123456789ABCDEF";
    for (int d = digits - 1; d >= 0; --d)
        out += kHex[(n >> (4 * d)) & 0xF];
}

// A text of about 10 bytes: half of them Japanese, half ASCII.
inline std::string MakeText(Rng& rng) {
    std::string text;
    if (rng.Below(2) == 0)
        AppendJapanese(text, rng, 3 + rng.Below(5));
    else
        AppendAscii(text, rng, 5 + rng.Below(10));
    return text;
}

// A unique ID for `serial`: mostly ASCII in the usual resource style ("IDS_MENU_0001F4"), one in five Japanese.
inline std::string MakeId(Rng& rng, std::uint64_t serial) {
    static const char* const kPrefixes[] = {"IDS_", "MSG_", "STR_", "TXT_", "ids_", "Msg_"};
    static const char* const kGroups[] = {"MENU_", "ITEM_", "NPC_", "SYS_", "QUEST_", "HELP_", "ERR_", "UI_"};
    std::string id;
    if (rng.Below(5) == 0) {
        AppendJapanese(id, rng, 2);
        id += '_';
    } else {
        id += kPrefixes[rng.Below(6)];
        id += kGroups[rng.Below(8)];
    }
    AppendHex(id, serial, 6);
    return id;
}

// `count` entries with unique IDs, about 60 bytes each when saved (a million make a file of about 60 MB).
inline strio::StrList MakeStrList(std::size_t count, std::uint64_t seed = 1) {
    Rng rng(seed);
    strio::StrList list;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        list.push_back({MakeId(rng, i), MakeText(rng)});
    return list;
}

// The next version of `base`, in the same order: of its entries 60% come back as they were, 25% with a changed
// text, 10% give their place to an entry with a new ID, and 5% are gone. So the new file holds 95% as many
// entries as the base; merged into the base's table, 15% of the rows find no entry.
inline strio::StrList MakeNextVersion(const strio::StrList& base, std::uint64_t seed = 2) {
    Rng rng(seed);
    strio::StrList next;
    next.reserve(base.size());
    std::uint64_t serial = base.size();
    for (const strio::StrEntry& e : base) {
        std::uint32_t r = rng.Below(100);
        if (r < 60)
            next.push_back(e);
        else if (r < 85)
            next.push_back({e.Id, MakeText(rng)});
        else if (r < 95)
            next.push_back({MakeId(rng, 0x800000 + serial++), MakeText(rng)});
    }
    return next;
}

} // namespace strgen
