#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// The translator's lists as CSV, in the table's CSV form (CsvTable.h): the carry's to-do list and a review's findings.
namespace exchange {

// A row of the to-do list: code page bytes, as the STR files hold them.
struct TodoRecord {
    std::string_view Id;
    std::string_view State;               // "追加", "更新" or "同一"
    std::string_view Current;             // the text to translate
    std::string_view Previous;            // of an updated row, the text it replaced
    std::string_view PreviousTranslation; // the former translation that goes with the row, or empty
    std::string_view Suggested;           // a suggested translation, or empty
    std::string_view Match;               // its match: "完全" or a percentage; empty without one
};

// The to-do list: the header row "識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致,訳文", then the fields of each
// of `count` records (`record(i, r)` fills r for the i-th) and an empty 訳文 for the translator to fill. Returns
// the number of rows written.
std::size_t WriteTodoCsv(std::size_t count, const std::function<void(std::size_t, TodoRecord&)>& record,
                         const std::function<void(std::string_view)>& write);

// A finding of a review: the line and ID in code page bytes, the texts as the STR files hold them, the kind and
// message in UTF-8.
struct FindingRecord {
    long long Line = 0;
    std::string_view Id;
    std::string_view Kind;
    std::string_view Original;
    std::string_view Translated;
    std::string_view Message;
};

// A review's findings: the header row "行,識別,種類,原文,訳文,内容", then the line, ID, kind, the original's and the
// translation's text and the message of each of `count` findings (`record(i, r)` fills r for the i-th).
std::size_t WriteReviewCsv(std::size_t count, const std::function<void(std::size_t, FindingRecord&)>& record,
                           const std::function<void(std::string_view)>& write);

} // namespace exchange
