#include "TranslationPairs.h"

#include "AnsiCodePage.h"
#include "LocaleKey.h"
#include "NameIndex.h"

namespace table {

std::uint32_t LinesInTurn::Take(std::string_view key) {
    const std::uint32_t first = index_.First(key, NameIndex::Hash(key));
    if (first == NameIndex::kNone)
        return NameIndex::kNone;
    std::uint32_t& next = next_[first];
    const std::uint32_t line = next == kUnset ? first : next;
    if (line != NameIndex::kNone)
        next = index_.Next(line);
    return line;
}

TranslationPairs PairTranslation(const strio::StrList& original, const strio::StrList& translation) {
    return PairTranslation(original, translation, NameIndex(translation));
}

TranslationPairs PairTranslation(const strio::StrList& original, const strio::StrList& translation,
                                 const NameIndex& translationIds) {
    TranslationPairs pairs;
    pairs.OfOriginal.assign(original.size(), TranslationPairs::kNone);
    pairs.OfTranslation.assign(translation.size(), TranslationPairs::kNone);
    // The translation's lines of each ID are taken in file order, one for each of the original's lines of that ID.
    LinesInTurn inTurn(translationIds, translation.size());
    std::string key;
    for (std::size_t o = 0; o < original.size(); ++o) {
        key.clear();
        AppendFoldKey(original[o].Id, key);
        const std::uint32_t t = inTurn.Take(key);
        if (t == NameIndex::kNone)
            continue;
        pairs.OfOriginal[o] = t;
        pairs.OfTranslation[t] = static_cast<std::uint32_t>(o);
    }
    return pairs;
}

namespace {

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

bool IsUntranslatedCopy(std::string_view original, std::string_view translated) {
    if (translated.empty())
        return !original.empty();
    return translated == original && HasJapaneseLetters(original);
}

} // namespace table
