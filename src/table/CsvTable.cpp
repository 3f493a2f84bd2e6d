/*
 * Turns table rows into CSV bytes and passes them to a sink in pieces. WriteCsv chooses the rows
 * and builds each record in the code page through the field and record helpers. EncodedCsv can
 * wrap the sink to convert the pieces to UTF-8, and SaveCsvFile joins both to a replacing file.
 */
#include "CsvTable.h"

#include "AnsiCodePage.h"
#include "ReplacingFile.h"

#include <initializer_list>
#include <iterator>

namespace table {

namespace {

void AppendCsvRow(std::string& out, const Row& row) {
    // The temporary number string lives until the call ends, so its view is good for long enough.
    AppendCsvRecord(out, {std::to_string(row.Number), StateText(row.State), row.Id, row.Text, row.Prev});
}

} // namespace

void AppendCsvRecord(std::string& out, std::span<const std::string_view> fields) {
    bool first = true;
    for (std::string_view field : fields) {
        // A flag rather than a test for empty output, because `out` may already hold earlier
        // records and the first field may be empty.
        if (!first)
            out += ',';
        first = false;
        AppendCsvField(out, field);
    }
    out += "\r\n";
}

void AppendCsvRecord(std::string& out, std::initializer_list<std::string_view> fields) {
    AppendCsvRecord(out, std::span(fields.begin(), fields.size()));
}

// For example, a"b,c becomes "a""b,c", while a field without special bytes is added unchanged.
void AppendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::size_t WriteCsv(const ComparisonTable& table, CsvRows rows, const std::function<void(std::string_view)>& write,
                     MergeProgress* progress) {
    const std::size_t count = rows ? rows->size() : table.size();
    WriteCsvRecords(
        "#,状態,識別,現テキスト,前テキスト\r\n", count,
        [&](std::string& out, std::size_t i) {
            // Positions from `rows` are not checked here and must lie within the table.
            AppendCsvRow(out, table.at(rows ? static_cast<std::size_t>((*rows)[i]) : i));
        },
        write, progress);
    return count;
}

std::function<void(std::string_view)> EncodedCsv(CsvEncoding encoding, std::function<void(std::string_view)> write) {
    if (encoding == CsvEncoding::ShiftJis)
        return write;
    // The lambda remembers whether the mark was written, so each output needs a wrapper of its
    // own.
    return [write = std::move(write), started = false](std::string_view bytes) mutable {
        std::string utf8 = started ? std::string() : std::string("\xEF\xBB\xBF");
        started = true;
        utf8 += strio::ansi::ToUtf8(bytes);
        write(utf8);
    };
}

std::size_t SaveCsvFile(const std::string& fileName, const ComparisonTable& table, CsvRows rows,
                        MergeProgress* progress, CsvEncoding encoding, strio::NoReader noReader) {
    strio::ReplacingFile file(fileName, noReader);
    const std::size_t written =
        WriteCsv(table, rows, EncodedCsv(encoding, [&file](std::string_view bytes) { file.Write(bytes); }), progress);
    // Reached only if every piece was written; an exception before it skips the commit.
    file.Commit();
    return written;
}

} // namespace table
