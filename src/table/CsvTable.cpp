#include "CsvTable.h"

#include "AnsiCodePage.h"
#include "ReplacingFile.h"

namespace table {

namespace {

constexpr std::size_t kChunk = 1 << 20;

void AppendCsvRow(std::string& out, const Row& row) {
    out += std::to_string(row.Number);
    out += ',';
    out += StateText(row.State);
    out += ',';
    AppendCsvField(out, row.Id);
    out += ',';
    AppendCsvField(out, row.Text);
    out += ',';
    AppendCsvField(out, row.Prev);
    out += "\r\n";
}

} // namespace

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
    if (progress)
        progress->SetMaximum(static_cast<std::int64_t>(count));
    std::string buffer;
    buffer.reserve(kChunk + 4096);
    buffer += strio::ansi::FromUtf8("#,状態,識別,現テキスト,前テキスト\r\n");
    for (std::size_t i = 0; i < count; ++i) {
        AppendCsvRow(buffer, table.at(rows ? static_cast<std::size_t>((*rows)[i]) : i));
        if (buffer.size() >= kChunk) {
            write(buffer);
            buffer.clear();
        }
        if (progress)
            progress->Step(1);
    }
    write(buffer);
    return count;
}

std::size_t SaveCsvFile(const std::string& fileName, const ComparisonTable& table, CsvRows rows,
                        MergeProgress* progress) {
    strio::ReplacingFile file(fileName);
    const std::size_t written = WriteCsv(
        table, rows, [&file](std::string_view bytes) { file.Write(bytes); }, progress);
    file.Commit();
    return written;
}

} // namespace table
