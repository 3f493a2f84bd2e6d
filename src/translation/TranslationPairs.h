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

TranslationPairs PairTranslation(const strio::StrList& original, const strio::StrList& translation);
TranslationPairs PairTranslation(const strio::PackedStrList& original, const strio::PackedStrList& translation);
// The same with the original's IDs already indexed (nothing taken from the index, groups in file order).
TranslationPairs PairTranslation(const strio::StrList& original, const strio::StrList& translation,
                                 const table::NameIndex& originalIds);
TranslationPairs PairTranslation(const strio::PackedStrList& original, const strio::PackedStrList& translation,
                                 const table::NameIndex& originalIds);

// The lines of each ID of an indexed list (nothing taken from the index, groups in file order), handed out one at a
// time in file order.
class LinesInTurn {
public:
    LinesInTurn(const table::NameIndex& index, std::size_t lines) : index_(index), next_(lines, kUnset) {}

    // The next line not handed out yet of the ID with the fold key `key`, or NameIndex::kNone.
    std::uint32_t Take(std::string_view key) { return TakeFrom(index_.First(key, table::NameIndex::Hash(key))); }
    // The same for the ID whose first line is `first` (NameIndex::First), or none when that is kNone.
    std::uint32_t TakeFrom(std::uint32_t first);

private:
    static constexpr std::uint32_t kUnset = table::NameIndex::kNone - 1;
    const table::NameIndex& index_;
    std::vector<std::uint32_t> next_; // for each ID, by its first line, the next line to hand out
};

} // namespace translation
