#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Reading CSV as RFC 4180 has it, the counterpart of the writer in CsvTable.h: fields separated by commas, records
// ended by CR LF, LF or a CR alone, a field in quotation marks may hold commas, line breaks and
// doubled quotation marks, and a last record without a line end is read as any other.
namespace exchange {

// What a spreadsheet saved: UTF-8 with a byte order mark; UTF-8 without one where the whole file is valid UTF-8
// and holds a character outside ASCII (LibreOffice, web spreadsheets); otherwise Shift_JIS as our writer writes it.
enum class CsvFileEncoding { ShiftJis, Utf8 };
CsvFileEncoding DetectCsvEncoding(std::string_view bytes) noexcept;
bool IsValidUtf8(std::string_view bytes) noexcept;

// The bytes of a CSV file, as they stand: a CSV file is no STR text, and 0x1A ends nothing in it. Throws
// EInOutError when the file cannot be read.
std::string ReadCsvFile(const std::string& fileName);

struct CsvRecord {
    long long Line = 0; // 1-based line that the record begins on
    std::vector<std::string> Fields;
};

class CsvReader {
public:
    // Reads `bytes`, which must outlive the reader; a UTF-8 byte order mark at the start is passed over.
    explicit CsvReader(std::string_view bytes);

    // The next record; false at the end of the data or at a quotation mark that is never closed (Unclosed()).
    // Blank lines are passed over.
    bool Next(CsvRecord& record);
    // The line of the quotation mark that opened a field never closed, or 0.
    long long Unclosed() const noexcept { return unclosed_; }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    long long line_ = 1;
    long long unclosed_ = 0;
};

} // namespace exchange
