/*
 * Reduces each entry list to one hash and compares the hashes to find the latest merged version
 * that differs from the newest.
 */
#include "DefaultOriginal.h"

#include "NameIndex.h"

namespace translation {

std::uint64_t EntriesFingerprint(const strio::PackedStrList& list) {
    std::uint64_t fingerprint = list.size();
    const auto mix = [&fingerprint](std::string_view bytes) {
        fingerprint = (fingerprint ^ table::NameIndex::Hash(bytes)) * 0x9E3779B97F4A7C15ull;
        fingerprint ^= fingerprint >> 31;
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        mix(list[i].Id);
        mix(list[i].Text);
    }
    return fingerprint;
}

std::optional<std::size_t> DefaultOriginal(std::span<const std::uint64_t> merged) {
    // For {A, B, B} the repeated B is passed over and 0 returned; with fewer than two files the
    // loop never runs.
    for (std::size_t i = merged.size(); i-- > 1;)
        if (merged[i - 1] != merged.back())
            return i - 1;
    return std::nullopt;
}

} // namespace translation
