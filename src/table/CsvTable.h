#pragma once

#include "AnsiCodePage.h"
#include "ComparisonTable.h"
#include "Merge.h"
#include "ReplacingFile.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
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

// One record: the fields, each as AppendCsvField writes it, separated by commas and ended by CR LF.
void AppendCsvRecord(std::string& out, std::span<const std::string_view> fields);
void AppendCsvRecord(std::string& out, std::initializer_list<std::string_view> fields);

// The header row of the column names (UTF-8), written as a record.
template <std::size_t N> std::string CsvHeader(const char* const (&names)[N]) {
    std::string header;
    for (const char* name : names) {
        if (!header.empty())
            header += ',';
        header += name;
    }
    return header + "\r\n";
}

// Hands `write` the header (UTF-8, written in the code page) and the records that `append` makes for 0 to
// count - 1, in pieces of about a megabyte. `progress` (may be null) gets count as its maximum and a step a record.
template <typename Append>
void WriteCsvRecords(const std::string& header, std::size_t count, Append append,
                     const std::function<void(std::string_view)>& write, MergeProgress* progress) {
    constexpr std::size_t kChunk = 1 << 20;
    if (progress)
        progress->SetMaximum(static_cast<std::int64_t>(count));
    std::string buffer;
    buffer.reserve(kChunk + 4096);
    buffer += strio::ansi::FromUtf8(header);
    for (std::size_t i = 0; i < count; ++i) {
        append(buffer, i);
        if (buffer.size() >= kChunk) {
            write(buffer);
            buffer.clear();
        }
        if (progress)
            progress->Step(1);
    }
    write(buffer);
}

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

} // namespace table
