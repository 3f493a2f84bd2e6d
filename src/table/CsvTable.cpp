#include "CsvTable.h"

#include "AnsiCodePage.h"
#include "ReplacingFile.h"

#include <initializer_list>
#include <iterator>

namespace table {

namespace {

constexpr std::size_t kChunk = 1 << 20;

// One record: the fields, each as AppendCsvField writes it, separated by commas and ended by CR LF.
void AppendCsvRecord(std::string& out, std::span<const std::string_view> fields) {
    bool first = true;
    for (std::string_view field : fields) {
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

void AppendCsvRow(std::string& out, const Row& row) {
    AppendCsvRecord(out, {std::to_string(row.Number), StateText(row.State), row.Id, row.Text, row.Prev});
}

// The header row of the column names (UTF-8), written as a record.
template <std::size_t N> std::string Header(const char* const (&names)[N]) {
    std::string header;
    for (const char* name : names) {
        if (!header.empty())
            header += ',';
        header += name;
    }
    return header + "\r\n";
}

// Hands `write` the header (UTF-8, written in the code page) and the records that `append` makes for 0 to
// count - 1, in pieces of about kChunk bytes.
template <typename Append>
void WriteRecords(const std::string& header, std::size_t count, Append append,
                  const std::function<void(std::string_view)>& write, MergeProgress* progress) {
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
    WriteRecords(
        "#,状態,識別,現テキスト,前テキスト\r\n", count,
        [&](std::string& out, std::size_t i) {
            AppendCsvRow(out, table.at(rows ? static_cast<std::size_t>((*rows)[i]) : i));
        },
        write, progress);
    return count;
}

// The to-do list's columns. Fill finds them by name, so a column may be added anywhere before 訳文, the translator's.
constexpr const char* kTodoColumns[] = {"識別", "状態", "現テキスト", "前テキスト", "前の翻訳", "候補", "一致", "訳文"};

std::size_t WriteTodoCsv(const ComparisonTable& table, const strio::PackedStrList& oldTranslation,
                         std::span<const TodoRow> todo, std::span<const Suggestion> suggestions,
                         const std::function<void(std::string_view)>& write) {
    WriteRecords(
        Header(kTodoColumns), todo.size(),
        [&](std::string& out, std::size_t i) {
            const Row& row = table.at(todo[i].Row);
            const std::string_view translation =
                todo[i].Translation == TodoRow::kNone ? std::string_view() : oldTranslation[todo[i].Translation].Text;
            const Suggestion suggestion = i < suggestions.size() ? suggestions[i] : Suggestion();
            const std::string_view suggested = suggestion.Kind == SuggestionKind::None
                                                   ? std::string_view()
                                                   : oldTranslation[suggestion.Translation].Text;
            const std::string match = strio::ansi::FromUtf8(MatchText(suggestion));
            const std::string_view fields[] = {
                row.Id, StateText(row.State), row.Text, row.Prev, translation, suggested, match, {}};
            static_assert(std::size(fields) == std::size(kTodoColumns), "one field for each column");
            AppendCsvRecord(out, fields);
        },
        write, nullptr);
    return todo.size();
}

constexpr const char* kReviewColumns[] = {"行", "識別", "種類", "原文", "訳文", "内容"};

std::size_t WriteReviewCsv(std::span<const ReviewFinding> findings,
                           const std::function<void(std::string_view)>& write) {
    WriteRecords(
        Header(kReviewColumns), findings.size(),
        [&](std::string& out, std::size_t i) {
            const ReviewFinding& f = findings[i];
            AppendCsvRecord(out, {std::to_string(f.Line), f.Id, strio::ansi::FromUtf8(KindText(f.What)), f.Original,
                                  f.Translated, strio::ansi::FromUtf8(f.Message)});
        },
        write, nullptr);
    return findings.size();
}

std::function<void(std::string_view)> EncodedCsv(CsvEncoding encoding, std::function<void(std::string_view)> write) {
    if (encoding == CsvEncoding::ShiftJis)
        return write;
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
    file.Commit();
    return written;
}

} // namespace table
