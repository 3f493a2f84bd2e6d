#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Markup tags, and the review's comparison of a translation's tags with its original's as elements.
namespace translation {

// The length of the tag that starts at t[i] == '<', 0 where the angle brackets hold text. A tag is "<" or "</", an
// ASCII name, attributes (name="value", name='value', name=value, or the game markup's =value right after the name:
// "<color=red>"), then ">" or "/>". Anything else is text: "<標準入力>", "<standard input>", "<%s>".
std::size_t TagLength(std::u16string_view t, std::size_t i);

// The length of the text in angle brackets that starts at t[i] == '<' where no tag starts ("<standard input>",
// "<ファイル>"): up to the next ">" on its line; 0 where there is none.
std::size_t BracketedTextLength(std::u16string_view t, std::size_t i);

// Whether a tag is one word in angle brackets ("<unknown>"): an opening tag without attributes.
bool IsBareWord(std::u16string_view tag);

// The findings (UTF-8, Japanese) for the tags of a translation against those of its original, each list in text
// order, with the number of bracketed texts of each. The texts must hold the same tags, each closing after its own
// opening, nested as in the original; whole elements may change places. A word in angle brackets that its text
// never closes ("<file>") may stand as text in the other ("<ファイル>").
void CompareTags(const std::vector<std::u16string_view>& original, std::size_t originalBracketed,
                 const std::vector<std::u16string_view>& translated, std::size_t translatedBracketed,
                 std::vector<std::string>& messages);

} // namespace translation
