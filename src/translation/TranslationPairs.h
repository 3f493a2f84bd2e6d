#pragma once

#include "NameIndex.h"
#include "UntranslatedCopy.h"
#include "uTarvStrIo.h"

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

// How the entries of a translation go with those of the original it was made from. A translation is made entry by
// entry, so the j-th entry with an ID in the original goes with the j-th entry with that ID in the translation, in
// file order, IDs matched as the merge matches them (letter case ignored).
namespace translation {

struct TranslationPairs {
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> OfOriginal;    // for each entry of the original, its translation's entry, or kNone
    std::vector<std::uint32_t> OfTranslation; // for each entry of the translation, its original's entry, or kNone
    // For each entry of the original with a translation's entry, whether that is an untranslated copy of it
    // (IsUntranslatedCopy); false for the others.
    std::vector<bool> UntranslatedCopy;
};

// The entries of either list without an entry of the other: an ID, or an occurrence of one, that only one of them
// holds. A translation made from its original has none.
std::int64_t UnpairedEntries(const TranslationPairs& pairs);

TranslationPairs PairTranslation(const strio::StrList& original, const strio::StrList& translation);
TranslationPairs PairTranslation(const strio::PackedStrList& original, const strio::PackedStrList& translation);
// The same with the original's IDs already indexed (nothing taken from the index, groups in file order).
TranslationPairs PairTranslation(const strio::StrList& original, const strio::StrList& translation,
                                 const table::NameIndex& originalIds);
TranslationPairs PairTranslation(const strio::PackedStrList& original, const strio::PackedStrList& translation,
                                 const table::NameIndex& originalIds);

} // namespace translation
