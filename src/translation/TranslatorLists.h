#pragma once

#include "Carry.h"
#include "Review.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

// The translator's lists, for a spreadsheet: the carry's to-do list and a review's findings (TranslatorCsv.h).
namespace translation {

// Writes the to-do list (TranslatorCsv.h) of `carried`: for each row of its Todo, in order, the ID, what changed
// since the translation's original (TodoState, with the text it replaced), the current text, the old translation's
// text that goes with the row, and the suggestion with its match where AddSuggestions found one. `original` is
// the translation's original that the carry was given. Returns the number of rows written.
std::size_t WriteTodoList(const CarriedTranslation& carried, const strio::PackedStrList& original,
                          const std::function<void(std::string_view)>& write);

// Writes a review's findings (Review.h) as the findings list.
std::size_t WriteReviewList(std::span<const ReviewFinding> findings,
                            const std::function<void(std::string_view)>& write);

} // namespace translation
