/*
 * Feeds the to-do list and the review findings to the CSV writers in `exchange`. Each function
 * passes a row count and a callback that fills record i, so the records are built from the carry
 * or the findings as the writer asks for them.
 */
#include "TranslatorLists.h"

#include "AnsiCodePage.h"
#include "TranslatorCsv.h"

#include <string>

namespace translation {

std::size_t WriteTodoList(const CarriedTranslation& carried, const strio::PackedStrList& original,
                          const std::function<void(std::string_view)>& write) {
    const strio::PackedStrList& translation = *carried.Translation;
    // Shared by the callback's calls and rewritten for each row, so a row's match text stays valid
    // after its call returns.
    std::string match;
    return exchange::WriteTodoCsv(
        carried.Todo.size(),
        [&](std::size_t i, exchange::TodoRecord& r) {
            const TodoRow& todo = carried.Todo[i];
            const table::Row& row = carried.Table->at(todo.Row);
            r.Id = row.Id;
            r.Current = row.Text;
            r.State = table::StateText(TodoState(todo, row.Text, original, r.Previous));
            // Without an old translation the field is left as the record came, and kNone is never
            // used as an index.
            if (todo.Translation != TodoRow::kNone)
                r.PreviousTranslation = translation[todo.Translation].Text;
            const Suggestion suggestion = i < carried.Suggestions.size() ? carried.Suggestions[i] : Suggestion();
            match = strio::ansi::FromUtf8(MatchText(suggestion));
            r.Match = match;
            if (suggestion.Kind != SuggestionKind::None)
                r.Suggested = translation[suggestion.Translation].Text;
        },
        write);
}

std::size_t WriteReviewList(std::span<const ReviewFinding> findings,
                            const std::function<void(std::string_view)>& write) {
    return exchange::WriteReviewCsv(
        findings.size(),
        [&](std::size_t i, exchange::FindingRecord& r) {
            const ReviewFinding& f = findings[i];
            // Assigned by position, so the order here must match the members of FindingRecord.
            r = {f.Line, f.Id, KindText(f.What), f.Original, f.Translated, f.Message};
        },
        write);
}

} // namespace translation
