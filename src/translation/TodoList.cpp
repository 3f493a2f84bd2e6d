/*
 * Turns a carry's result into rows of the to-do CSV. WriteTodoCsv drives the work: it is given the
 * row count and a callback that fills one record at a time from the to-do entry, its table row and
 * its suggestion.
 */
#include "TodoList.h"

#include "AnsiCodePage.h"
#include "TranslatorCsv.h"

#include <string>

namespace translation {

std::size_t WriteTodoList(const CarriedTranslation& carried, const strio::PackedStrList& original,
                          const std::function<void(std::string_view)>& write) {
    const strio::PackedStrList& translation = *carried.Translation;
    // Declared outside the callback so that the converted text outlasts the call that fills the
    // record; the next row overwrites it.
    std::string match;
    return WriteTodoCsv(
        carried.Todo.size(),
        [&](std::size_t i, TodoRecord& r) {
            const TodoRow& todo = carried.Todo[i];
            const table::Row& row = carried.Table->at(todo.Row);
            r.Id = row.Id;
            r.Current = row.Text;
            r.State = table::StateText(TodoState(todo, row.Text, original, r.Previous));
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

} // namespace translation
