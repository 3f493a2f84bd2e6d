#pragma once

#include "Carry.h"
#include "ComparisonTable.h"
#include "Merge.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The table as CSV, the one layout that the window's export and velbrook-cli's --csv both write: the header row
// "#,状態,識別,現テキスト,前テキスト", then number, state, ID, current text and previous text of each row, fields
// quoted as RFC 4180 has it, every row ended by CR LF, all of it in the ANSI code page.
namespace table {

// Appends one CSV field: quoted, with inner quotation marks doubled, when it holds a comma, a quotation mark,
// CR or LF. None of these bytes is ever the second byte of a double-byte character.
void AppendCsvField(std::string& out, std::string_view field);

// The rows written: every row (no value), or those at the given display positions, in that order.
using CsvRows = std::optional<std::span<const int>>;

// Hands the CSV bytes to `write` in pieces of about a megabyte, so a large table never sits in memory twice.
// `progress` (may be null) gets the number of rows as its maximum and a step for each row. Returns the number of
// rows written.
std::size_t WriteCsv(const ComparisonTable& table, CsvRows rows, const std::function<void(std::string_view)>& write,
                     MergeProgress* progress = nullptr);

// Writes the CSV file `fileName`; a former file is replaced only once the new one is complete. Throws EInOutError.
std::size_t SaveCsvFile(const std::string& fileName, const ComparisonTable& table, CsvRows rows,
                        MergeProgress* progress = nullptr);

// The rows of a carried translation still to translate (Carry.h), in the same CSV form: the header row
// "識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致", then ID, state, current text, previous text, the old
// translation's text for the ID (empty when it has none), and the suggested translation with its match ("完全" or
// a percentage; both empty without one) of each row. `suggestions` holds one for each row of `todo`, or none.
// Returns the number of rows written.
std::size_t WriteTodoCsv(const ComparisonTable& table, const strio::StrList& oldTranslation,
                         std::span<const TodoRow> todo, std::span<const Suggestion> suggestions,
                         const std::function<void(std::string_view)>& write);

} // namespace table
