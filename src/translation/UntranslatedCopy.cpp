/*
 * Tells whether a text still needs translating by comparing bytes first, and looks for Japanese
 * letters only where both texts are equal.
 */
#include "UntranslatedCopy.h"

#include "AnsiCodePage.h"
#include "LocaleKey.h"

namespace translation {

bool IsJapaneseLetter(char16_t c) {
    return (c >= 0x3041 && c <= 0x309F) ||                // hiragana
           (c >= 0x30A1 && c <= 0x30FF && c != 0x30FB) || // katakana, without the middle dot
           (c >= 0xFF66 && c <= 0xFF9F) ||                // half-width katakana
           (c >= 0x3005 && c <= 0x3007) ||                // 々 〆 〇
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF); // kanji
}

bool HasJapaneseLetters(std::string_view text) {
    // ASCII text can hold no Japanese letter, so it is answered without converting to UTF-16.
    if (table::IsAscii(text))
        return false;
    for (char16_t c : strio::ansi::ToUtf16(text))
        if (IsJapaneseLetter(c))
            return true;
    return false;
}

bool IsUntranslatedCopy(std::string_view original, std::string_view translated) {
    // Two empty texts give false, as nothing is left to translate.
    if (translated.empty())
        return !original.empty();
    return translated == original && HasJapaneseLetters(original);
}

} // namespace translation
