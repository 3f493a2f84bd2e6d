#pragma once

#include <string_view>

// Whether a translated text is still to be translated.
namespace translation {

// Whether a character is a Japanese letter: hiragana, katakana in either width, or kanji.
bool IsJapaneseLetter(char16_t c);

// Whether the text holds a Japanese letter.
bool HasJapaneseLetters(std::string_view text);

// Whether `translated` is no translation of `original` yet: empty where the original is not, or a byte-for-byte
// copy of an original that holds Japanese letters. A copy of a text without them ("OK", "★", "１２３") counts as
// translated: such texts often stay as they are.
bool IsUntranslatedCopy(std::string_view original, std::string_view translated);

} // namespace translation
