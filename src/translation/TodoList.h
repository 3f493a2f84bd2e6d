#pragma once

#include "Carry.h"

#include <cstddef>
#include <functional>
#include <string_view>

// The carry's to-do list: the rows of a carried translation still to translate, for a spreadsheet.
namespace translation {

// Writes the to-do list (TranslatorCsv.h) of `carried`: for each row of its Todo, in order, the ID, what changed
// since the translation's original (TodoState, with the text it replaced), the current text, the old translation's
// text that goes with the row, and the suggestion with its match where AddSuggestions found one. `original` is
// the translation's original that the carry was given. Returns the number of rows written.
std::size_t WriteTodoList(const CarriedTranslation& carried, const strio::PackedStrList& original,
                          const std::function<void(std::string_view)>& write);

} // namespace translation
