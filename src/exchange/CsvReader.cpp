#include "CsvReader.h"

#include "AnsiCodePage.h"

#include "TextReader.h"

namespace exchange {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The length of the line end at `pos`: CR LF, LF or a CR alone (as old Mac spreadsheets save); 0 for none.
std::size_t LineEnd(std::string_view bytes, std::size_t pos) {
    if (bytes[pos] == '\n')
        return 1;
    if (bytes[pos] != '\r')
        return 0;
    return pos + 1 < bytes.size() && bytes[pos + 1] == '\n' ? 2 : 1;
}

} // namespace

bool IsValidUtf8(std::string_view bytes) noexcept {
    return strio::ansi::FirstInvalidUtf8(bytes) == std::string_view::npos;
}

std::string ReadCsvFile(const std::string& fileName) {
    strio::TextReader reader(fileName);
    std::string bytes;
    if (reader.Size() > 0)
        bytes.reserve(static_cast<std::size_t>(reader.Size()));
    reader.ReadRest(bytes);
    return bytes;
}

CsvFileEncoding DetectCsvEncoding(std::string_view bytes) noexcept {
    if (bytes.starts_with(kBom))
        return CsvFileEncoding::Utf8;
    bool ascii = true;
    for (char b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80) {
            ascii = false;
            break;
        }
    return !ascii && IsValidUtf8(bytes) ? CsvFileEncoding::Utf8 : CsvFileEncoding::ShiftJis;
}

CsvReader::CsvReader(std::string_view bytes) : bytes_(bytes) {
    if (bytes_.starts_with(kBom))
        pos_ = kBom.size();
}

bool CsvReader::Next(CsvRecord& record) {
    record.Fields.clear();
    // Blank lines hold no record.
    while (pos_ < bytes_.size() && LineEnd(bytes_, pos_) > 0) {
        pos_ += LineEnd(bytes_, pos_);
        ++line_;
    }
    if (pos_ >= bytes_.size() || unclosed_ != 0)
        return false;
    record.Line = line_;
    std::string field;
    bool quoted = false;    // inside quotation marks
    bool fieldStart = true; // no byte of the field read yet
    long long quoteLine = 0;
    while (pos_ < bytes_.size()) {
        if (const std::size_t end = LineEnd(bytes_, pos_); end > 0 && !quoted) {
            pos_ += end;
            ++line_;
            record.Fields.push_back(std::move(field));
            return true;
        }
        const char c = bytes_[pos_++];
        if (quoted) {
            if (c == '"') {
                if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
                    field += '"';
                    ++pos_;
                } else {
                    quoted = false;
                }
                continue;
            }
            // A line break inside the field is kept as it stands and counted as one line.
            if (c == '\n' || (c == '\r' && (pos_ == bytes_.size() || bytes_[pos_] != '\n')))
                ++line_;
            field += c;
            continue;
        }
        if (c == '"' && fieldStart) {
            quoted = true;
            quoteLine = line_;
            fieldStart = false;
            continue;
        }
        fieldStart = false;
        if (c == ',') {
            record.Fields.push_back(std::move(field));
            field.clear();
            fieldStart = true;
            continue;
        }
        field += c; // a quotation mark inside an unquoted field, or after a closed one, is kept as it stands
    }
    if (quoted) {
        unclosed_ = quoteLine;
        return false;
    }
    record.Fields.push_back(std::move(field));
    return true;
}

} // namespace exchange
