#pragma once

#include "Carry.h"
#include "ComparisonTable.h"
#include "Merge.h"
#include "ReplacingFile.h"
#include "Review.h"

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

// How a CSV file is written: Shift_JIS (CP932) without a byte order mark, which Excel on Japanese Windows reads, or
// UTF-8 with a byte order mark, which every spreadsheet reads without being told the encoding.
enum class CsvEncoding { ShiftJis, Utf8 };

// `write` for CSV bytes in the code page, handing them on in `encoding`: UTF-8 gets its byte order mark before the
// first piece. The pieces must end at whole characters, as the writers' pieces end at whole records.
std::function<void(std::string_view)> EncodedCsv(CsvEncoding encoding, std::function<void(std::string_view)> write);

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

// Writes the CSV file `fileName`; a former file is replaced only once the new one is complete, a pipe or a device
// is written in place (strio::ReplacingFile). Throws EInOutError.
std::size_t SaveCsvFile(const std::string& fileName, const ComparisonTable& table, CsvRows rows,
                        MergeProgress* progress = nullptr, CsvEncoding encoding = CsvEncoding::ShiftJis,
                        strio::NoReader noReader = strio::NoReader::Wait);

// The rows of a carried translation still to translate (Carry.h), in the same CSV form: the header row
// "識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致,訳文", then ID, state, current text, previous text, the old
// translation's text that goes with the row (empty when it has none), the suggested translation with its match
// ("完全" or a percentage; both empty without one) and an empty 訳文 for the translator to fill (Fill.h) of each
// row. `suggestions` holds one for each row of `todo`, or none. Returns the number of rows written.
std::size_t WriteTodoCsv(const ComparisonTable& table, const strio::PackedStrList& oldTranslation,
                         std::span<const TodoRow> todo, std::span<const Suggestion> suggestions,
                         const std::function<void(std::string_view)>& write);

// A review's findings (Review.h) in the same CSV form: the header row "行,識別,種類,原文,訳文,内容", then the line,
// ID, kind, the original's and the translation's text and the message of each finding.
std::size_t WriteReviewCsv(std::span<const ReviewFinding> findings, const std::function<void(std::string_view)>& write);

} // namespace table
