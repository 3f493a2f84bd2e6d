/*
 * Writes two CSV lists, the to-do rows of a carry and the findings of a review, through the same
 * record writer. Each function supplies a header and a callback that appends record i, while
 * `write` receives the output. The counts returned leave out the header row.
 */
#include "TranslatorCsv.h"

#include "AnsiCodePage.h"
#include "CsvTable.h"

namespace translation {

// The to-do list's columns. Fill finds them by name, so a column may be added anywhere before 訳文, the translator's.
constexpr const char* kTodoColumns[] = {"識別", "状態", "現テキスト", "前テキスト", "前の翻訳", "候補", "一致", "訳文"};

std::size_t WriteTodoCsv(const table::ComparisonTable& table, const strio::PackedStrList& oldTranslation,
                         std::span<const TodoRow> todo, std::span<const Suggestion> suggestions,
                         const std::function<void(std::string_view)>& write) {
    table::WriteCsvRecords(
        table::CsvHeader(kTodoColumns), todo.size(),
        [&](std::string& out, std::size_t i) {
            const table::Row& row = table.at(todo[i].Row);
            // kNone has to be tested before indexing, as it is no position in oldTranslation; such
            // a row gets an empty field.
            const std::string_view translation =
                todo[i].Translation == TodoRow::kNone ? std::string_view() : oldTranslation[todo[i].Translation].Text;
            const Suggestion suggestion = i < suggestions.size() ? suggestions[i] : Suggestion();
            const std::string_view suggested = suggestion.Kind == SuggestionKind::None
                                                   ? std::string_view()
                                                   : oldTranslation[suggestion.Translation].Text;
            // A named string, because `fields` holds only views and the text must last until
            // AppendCsvRecord has run.
            const std::string match = strio::ansi::FromUtf8(MatchText(suggestion));
            // The order must follow kTodoColumns; the final empty field is the translator's 訳文.
            const std::string_view fields[] = {
                row.Id, table::StateText(row.State), row.Text, row.Prev, translation, suggested, match, {}};
            // Catches a column added without its field, but not two fields in the wrong order.
            static_assert(std::size(fields) == std::size(kTodoColumns), "one field for each column");
            table::AppendCsvRecord(out, fields);
        },
        write, nullptr);
    return todo.size();
}

constexpr const char* kReviewColumns[] = {"行", "識別", "種類", "原文", "訳文", "内容"};

std::size_t WriteReviewCsv(std::span<const ReviewFinding> findings,
                           const std::function<void(std::string_view)>& write) {
    table::WriteCsvRecords(
        table::CsvHeader(kReviewColumns), findings.size(),
        [&](std::string& out, std::size_t i) {
            const ReviewFinding& f = findings[i];
            // The kind and message are converted from UTF-8 here, while the ID and both texts are
            // passed on as the finding holds them.
            table::AppendCsvRecord(out, {std::to_string(f.Line), f.Id, strio::ansi::FromUtf8(KindText(f.What)),
                                         f.Original, f.Translated, strio::ansi::FromUtf8(f.Message)});
        },
        write, nullptr);
    return findings.size();
}

} // namespace translation
