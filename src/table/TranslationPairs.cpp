/*
 * Pairs the entries of a translation with those of an original by ID and tells whether a paired
 * text is still untranslated. The PairTranslation overloads all end in Pair, which looks up a
 * batch of IDs in the original's index and lets LinesInTurn pick the line for each entry. An ID
 * that occurs several times is therefore paired in order, and a surplus entry on either side stays
 * without a partner.
 */
#include "TranslationPairs.h"

#include "AnsiCodePage.h"
#include "LocaleKey.h"

namespace table {

std::uint32_t LinesInTurn::TakeFrom(std::uint32_t first) {
    if (first == NameIndex::kNone)
        return NameIndex::kNone;
    std::uint32_t& next = next_[first];
    const std::uint32_t line = next == kUnset ? first : next;
    if (line != NameIndex::kNone)
        next = index_.Next(line);
    return line;
}

namespace {

// Each entry of the translation, in file order, takes the next entry of its ID in the original.
template <typename List>
TranslationPairs Pair(const List& original, const List& translation, const NameIndex& originalIds) {
    TranslationPairs pairs;
    pairs.OfOriginal.assign(original.size(), TranslationPairs::kNone);
    pairs.OfTranslation.assign(translation.size(), TranslationPairs::kNone);
    pairs.UntranslatedCopy.assign(original.size(), false);
    LinesInTurn inTurn(originalIds, original.size());
    // The IDs are looked up a batch at a time, whose look-ups wait for memory together.
    KeyBatch batch;
    std::uint32_t firsts[NameIndex::kBatch];
    // The step reads batch.size() after the body has run, so the batch may be cleared only at the
    // start of a round.
    for (std::size_t at = 0; at < translation.size(); at += batch.size()) {
        batch.clear();
        while (!batch.full() && at + batch.size() < translation.size())
            batch.Add(translation[at + batch.size()].Id);
        batch.First(originalIds, firsts);
        for (std::size_t k = 0; k < batch.size(); ++k) {
            const std::size_t t = at + k;
            const std::uint32_t o = inTurn.TakeFrom(firsts[k]);
            if (o == NameIndex::kNone)
                continue;
            pairs.OfTranslation[t] = o;
            pairs.OfOriginal[o] = static_cast<std::uint32_t>(t);
            pairs.UntranslatedCopy[o] = IsUntranslatedCopy(original[o].Text, translation[t].Text);
        }
    }
    return pairs;
}

} // namespace

TranslationPairs PairTranslation(const strio::StrList& original, const strio::StrList& translation) {
    return Pair(original, translation, NameIndex(original));
}

TranslationPairs PairTranslation(const strio::PackedStrList& original, const strio::PackedStrList& translation) {
    return Pair(original, translation, NameIndex(original));
}

TranslationPairs PairTranslation(const strio::StrList& original, const strio::StrList& translation,
                                 const NameIndex& originalIds) {
    return Pair(original, translation, originalIds);
}

TranslationPairs PairTranslation(const strio::PackedStrList& original, const strio::PackedStrList& translation,
                                 const NameIndex& originalIds) {
    return Pair(original, translation, originalIds);
}

namespace {

// The half-width middle dot U+FF65 stays out too, as that range starts one character later.
bool IsJapaneseLetter(char16_t c) {
    return (c >= 0x3041 && c <= 0x309F) ||                // hiragana
           (c >= 0x30A1 && c <= 0x30FF && c != 0x30FB) || // katakana, without the middle dot
           (c >= 0xFF66 && c <= 0xFF9F) ||                // half-width katakana
           (c >= 0x3005 && c <= 0x3007) ||                // 々 〆 〇
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF); // kanji
}

} // namespace

bool HasJapaneseLetters(std::string_view text) {
    if (IsAscii(text))
        return false;
    for (char16_t c : strio::ansi::ToUtf16(text))
        if (IsJapaneseLetter(c))
            return true;
    return false;
}

// Equal texts count only if they hold Japanese letters: "OK" left as "OK" is no copy, while an
// emptied text is one unless the original is empty as well.
bool IsUntranslatedCopy(std::string_view original, std::string_view translated) {
    if (translated.empty())
        return !original.empty();
    return translated == original && HasJapaneseLetters(original);
}

} // namespace table
