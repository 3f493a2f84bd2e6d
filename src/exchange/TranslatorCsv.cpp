/*
 * Writes the two lists as CSV, one row at a time: for each index the caller's callback fills a
 * record of views, which is appended to the output text at once. ReadReturnedCsv looks up 識別,
 * 現テキスト, 候補, 一致 and 訳文 by these names, so a renamed column has to change there too.
 */
#include "TranslatorCsv.h"

#include "AnsiCodePage.h"
#include "CsvTable.h"

namespace exchange {

// The to-do list's columns. Fill finds them by name, so a column may be added anywhere before 訳文, the translator's.
constexpr const char* kTodoColumns[] = {"識別", "状態", "現テキスト", "前テキスト", "前の翻訳", "候補", "一致", "訳文"};

std::size_t WriteTodoCsv(std::size_t count, const std::function<void(std::size_t, TodoRecord&)>& record,
                         const std::function<void(std::string_view)>& write) {
    table::WriteCsvRecords(
        table::CsvHeader(kTodoColumns), count,
        [&](std::string& out, std::size_t i) {
            // A new record for each row, so a field that the callback leaves alone is empty and
            // not the previous row's.
            TodoRecord r;
            record(i, r);
            const std::string_view fields[] = {r.Id,        r.State, r.Current, r.Previous, r.PreviousTranslation,
                                               r.Suggested, r.Match, {}};
            // Checks the number only; the order of the fields must be kept in step with
            // kTodoColumns by hand.
            static_assert(std::size(fields) == std::size(kTodoColumns), "one field for each column");
            table::AppendCsvRecord(out, fields);
        },
        write, nullptr);
    return count;
}

constexpr const char* kReviewColumns[] = {"行", "識別", "種類", "原文", "訳文", "内容"};

std::size_t WriteReviewCsv(std::size_t count, const std::function<void(std::size_t, FindingRecord&)>& record,
                           const std::function<void(std::string_view)>& write) {
    table::WriteCsvRecords(
        table::CsvHeader(kReviewColumns), count,
        [&](std::string& out, std::size_t i) {
            FindingRecord f;
            record(i, f);
            // Kind and Message come in UTF-8 and are converted, so that the row is in one encoding
            // with the code page fields. The converted strings are temporaries that last until the
            // call ends.
            table::AppendCsvRecord(out, {std::to_string(f.Line), f.Id, strio::ansi::FromUtf8(f.Kind), f.Original,
                                         f.Translated, strio::ansi::FromUtf8(f.Message)});
        },
        write, nullptr);
    return count;
}

} // namespace exchange
