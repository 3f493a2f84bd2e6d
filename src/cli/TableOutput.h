#pragma once

#include "BilingualUnits.h"
#include "Carry.h"
#include "ComparisonTable.h"
#include "CsvTable.h"
#include "Fill.h"
#include "Review.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cli {

// Writes the table in display order as an STR file, the bytes the window's Save command writes: each row's ID
// and current text. "-" is standard output. Returns the number of entries written. Throws EInOutError.
std::size_t WriteStrTable(const table::ComparisonTable& rows, const std::string& path);

// Writes a carried translation as an STR file in the layout of the Save command. "-" is standard output. Throws
// EInOutError.
void WriteCarried(const translation::CarriedTranslation& carried, const std::string& path);

// Writes the rows of a carried translation still to translate, with their suggestions, as CSV (CsvTable.h). "-"
// is standard output. Throws EInOutError.
void WriteTodoCsv(const translation::CarriedTranslation& carried, const strio::PackedStrList& original,
                  const std::string& path, table::CsvEncoding encoding);

// Writes a carried translation as a bilingual file of `kind` (Po or Xliff; BilingualExport.h). "-" is standard
// output. Throws EInOutError.
void WriteBilingual(const translation::CarriedTranslation& carried, const strio::PackedStrList& original,
                    const exchange::BilingualHeader& header, exchange::TodoKind kind, const std::string& path);

// Writes a translation with the texts of a filled to-do list in the layout of the Save command. "-" is standard
// output. Throws EInOutError.
void WriteFilled(const translation::FilledTranslation& filled, const std::string& path);

// Writes a review's findings as CSV (CsvTable.h). "-" is standard output. Throws EInOutError.
void WriteReviewCsv(const std::vector<translation::ReviewFinding>& findings, const std::string& path,
                    table::CsvEncoding encoding);

// Writes the table in display order as CSV, in the layout the window's export writes too (CsvTable.h). "-" is
// standard output. Throws EInOutError.
void WriteCsvTable(const table::ComparisonTable& rows, const std::string& path, table::CsvEncoding encoding);

} // namespace cli
