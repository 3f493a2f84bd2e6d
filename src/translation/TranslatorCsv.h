#pragma once

#include "Carry.h"
#include "ComparisonTable.h"
#include "Review.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

// The translator's lists as CSV, in the table's CSV form (CsvTable.h): the carry's to-do list and a review's findings.
namespace translation {

// The rows of a carried translation still to translate (Carry.h): the header row
// "識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致,訳文", then ID, state, current text, previous text, the old
// translation's text that goes with the row (empty when it has none), the suggested translation with its match
// ("完全" or a percentage; both empty without one) and an empty 訳文 for the translator to fill (Fill.h) of each
// row. `suggestions` holds one for each row of `todo`, or none. Returns the number of rows written.
std::size_t WriteTodoCsv(const table::ComparisonTable& table, const strio::PackedStrList& oldTranslation,
                         std::span<const TodoRow> todo, std::span<const Suggestion> suggestions,
                         const std::function<void(std::string_view)>& write);

// A review's findings (Review.h): the header row "行,識別,種類,原文,訳文,内容", then the line, ID, kind, the
// original's and the translation's text and the message of each finding.
std::size_t WriteReviewCsv(std::span<const ReviewFinding> findings, const std::function<void(std::string_view)>& write);

} // namespace translation
