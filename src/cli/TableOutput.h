#pragma once

#include "ComparisonTable.h"

#include <cstddef>
#include <string>

namespace cli {

// Writes the table in display order as an STR file, the bytes the window's Save command writes: each row's ID
// and current text. "-" is standard output. Returns the number of entries written. Throws EInOutError.
std::size_t WriteStrTable(const table::ComparisonTable& rows, const std::string& path);

// Writes the table in display order as CSV in the ANSI code page: a header row, then number, state, ID,
// current text and previous text per row, each row ended by CR LF. "-" is standard output. Throws EInOutError.
void WriteCsvTable(const table::ComparisonTable& rows, const std::string& path);

// Appends one CSV field: quoted, with inner quotation marks doubled, when it holds a comma, a quotation mark,
// CR or LF. None of these bytes is ever the second byte of a double-byte character.
void AppendCsvField(std::string& out, std::string_view field);

} // namespace cli
