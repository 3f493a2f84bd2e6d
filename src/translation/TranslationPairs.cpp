/*
 * Matches the entries of a translation with those of its original by ID and occurrence, and
 * records the result as indices in both directions. The public overloads differ in list type and
 * in whether they build the ID index themselves; all of them end in the one template.
 * UnpairedEntries then counts what was left over on either side.
 */
#include "TranslationPairs.h"

#include "EntriesInTurn.h"
#include "LocaleKey.h"

namespace translation {

namespace {

// Each entry of the translation, in file order, takes the next entry of its ID in the original.
template <typename List>
TranslationPairs Pair(const List& original, const List& translation, const table::NameIndex& originalIds) {
    // With original IDs A, B, A and translation IDs A, A, A, the first two translation entries
    // take originals 0 and 2 and the third finds none: OfOriginal is {0, kNone, 1} and
    // OfTranslation is {0, 2, kNone}.
    TranslationPairs pairs;
    pairs.OfOriginal.assign(original.size(), TranslationPairs::kNone);
    pairs.OfTranslation.assign(translation.size(), TranslationPairs::kNone);
    pairs.UntranslatedCopy.assign(original.size(), false);
    EntriesInTurn inTurn(originalIds, original.size());
    // The IDs are looked up a batch at a time, whose look-ups wait for memory together.
    table::KeyBatch batch;
    std::uint32_t firsts[table::NameIndex::kBatch];
    // The step reads batch.size() after the body, so the batch must stay filled until then; it is
    // cleared only at the start of the next round.
    for (std::size_t at = 0; at < translation.size(); at += batch.size()) {
        batch.clear();
        while (!batch.full() && at + batch.size() < translation.size())
            batch.Add(translation[at + batch.size()].Id);
        batch.First(originalIds, firsts);
        for (std::size_t k = 0; k < batch.size(); ++k) {
            const std::size_t t = at + k;
            const std::uint32_t o = inTurn.Take(firsts[k]);
            // No original is left for this entry, so its slot keeps the kNone set above.
            if (o == table::NameIndex::kNone)
                continue;
            pairs.OfTranslation[t] = o;
            pairs.OfOriginal[o] = static_cast<std::uint32_t>(t);
            pairs.UntranslatedCopy[o] = IsUntranslatedCopy(original[o].Text, translation[t].Text);
        }
    }
    return pairs;
}

} // namespace

// Both directions are counted: one original and one translation entry without partners give 2,
// even if they sit at the same position.
std::int64_t UnpairedEntries(const TranslationPairs& pairs) {
    std::int64_t unpaired = 0;
    for (std::uint32_t t : pairs.OfOriginal)
        unpaired += t == TranslationPairs::kNone;
    for (std::uint32_t o : pairs.OfTranslation)
        unpaired += o == TranslationPairs::kNone;
    return unpaired;
}

TranslationPairs PairTranslation(const strio::StrList& original, const strio::StrList& translation) {
    // The temporary index lives until Pair returns, which is enough because the result holds only
    // indices and flags.
    return Pair(original, translation, table::NameIndex(original));
}

TranslationPairs PairTranslation(const strio::PackedStrList& original, const strio::PackedStrList& translation) {
    return Pair(original, translation, table::NameIndex(original));
}

TranslationPairs PairTranslation(const strio::StrList& original, const strio::StrList& translation,
                                 const table::NameIndex& originalIds) {
    return Pair(original, translation, originalIds);
}

TranslationPairs PairTranslation(const strio::PackedStrList& original, const strio::PackedStrList& translation,
                                 const table::NameIndex& originalIds) {
    return Pair(original, translation, originalIds);
}

} // namespace translation
