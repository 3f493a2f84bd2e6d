/*
 * Turns a carried translation into the UTF-8 units that the PO and XLIFF writers ask for, and
 * reports the text that stops such an export. CheckBilingualExport finds the first undecodable
 * text, and PlaceOf then reads the files again to name its line. BilingualUnits walks two lists in
 * step, the entries and the rows to translate, which stand in the same order. Its constructor
 * counts the occurrences and keeps marks into the second list, so At can start a cursor anywhere
 * and Make can fill a range without reading what comes before it.
 */
#include "BilingualUnits.h"

#include "AnsiCodePage.h"
#include "LocaleKey.h"
#include "Occurrences.h"
#include "UntranslatedCopy.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace translation {

namespace {

std::string_view StateName(table::RowState state) {
    switch (state) {
    case table::RowState::Added:
        return "追加";
    case table::RowState::Updated:
        return "更新";
    case table::RowState::Identical:
        return "同一";
    case table::RowState::None:
        break;
    }
    return {};
}

// The UTF-8 form of `bytes` in `out`, whose buffer is kept.
void Utf8Into(std::string_view bytes, std::string& out) {
    // AppendUtf8 adds to what the string holds, so the text of the unit before has to go first.
    out.clear();
    strio::ansi::AppendUtf8(bytes, out);
}

} // namespace

std::optional<ExportRefusal> CheckBilingualExport(const CarriedTranslation& carried) {
    auto bad = [](std::string_view bytes) { return strio::ansi::FirstInvalid(bytes) != std::string_view::npos; };
    for (std::size_t i = 0; i < carried.Entries.size(); ++i) {
        const CarriedEntry& entry = carried.Entries[i];
        const table::Row& row = carried.Table->at(entry.Row);
        // kNone marks an entry written with its row's own text and must be ruled out before it is
        // used as an index. The entry number in the refusal is what lets PlaceOf go straight to
        // the line.
        if (entry.Translation != CarriedEntry::kNone && bad((*carried.Translation)[entry.Translation].Text))
            return ExportRefusal{entry.Translation, std::string(row.Id),
                                 std::string((*carried.Translation)[entry.Translation].Text)};
        // These come from the merged files, not from the old translation, so the refusal carries
        // kNone and PlaceOf has to search by ID and text.
        for (const std::string_view text : {row.Id, row.Text, row.Prev})
            if (bad(text))
                return ExportRefusal{ExportRefusal::kNone, std::string(row.Id), std::string(text)};
    }
    return std::nullopt;
}

ExportRefusalPlace PlaceOf(const ExportRefusal& refusal, const std::string& oldTranslationFile,
                           const std::vector<std::string>& mergedFiles) {
    ExportRefusalPlace place;
    place.Message = "識別「" + strio::ansi::ToUtf8(refusal.Id) +
                    "」に Shift_JIS として読めないバイトがあるため、PO と XLIFF には書き出せません";
    // The text is where it was read last: the old translation's entry, else the newest file merged that holds it
    // (an updated row's previous text in a file before).
    std::vector<std::string> files;
    if (refusal.Translation != ExportRefusal::kNone)
        files.push_back(oldTranslationFile);
    else
        files.assign(mergedFiles.rbegin(), mergedFiles.rend());
    // The first hit wins. If the refused text is a row's previous text, the newest file has the ID
    // with another text and gives no hit, and the search goes on to an older file.
    for (const std::string& file : files) {
        strio::StrList entries;
        std::vector<long long> lines;
        strio::LoadCheckedStrFile(file, entries, lines);
        for (std::size_t i = 0; i < entries.size() && i < lines.size(); ++i) {
            // An entry of the old translation is known by its number. Otherwise the folded IDs
            // must agree and the refused bytes must be the ID or the text, since either may have
            // been refused.
            const bool hit = refusal.Translation != ExportRefusal::kNone
                                 ? i == refusal.Translation
                                 : table::FoldKey(entries[i].Id) == table::FoldKey(refusal.Id) &&
                                       (entries[i].Id == refusal.Text || entries[i].Text == refusal.Text);
            if (hit) {
                place.File = file;
                place.Line = lines[i];
                return place;
            }
        }
    }
    // Without a hit, Line stays 0 and the file searched first is named; the old translation stands
    // in when no merged files were given.
    place.File = files.empty() ? oldTranslationFile : files.front();
    return place;
}

// Each unit's occurrence (Occurrences.h), counted among the entries whose ID has others.
BilingualUnits::BilingualUnits(const CarriedTranslation& carried, const strio::PackedStrList& original)
    : carried_(carried), original_(original) {
    // The callback gives the row's source text, not the carried one, because a filled unit is
    // matched by ID and source text.
    occurrence_ = CountOccurrences(carried.Entries.size(), carried.SharedIds, [&carried](std::size_t i) {
        const table::Row& row = carried.Table->at(carried.Entries[i].Row);
        return strio::StrEntryView{row.Id, row.Text};
    });
    // The rows to translate are among the entries in the same order.
    todoAt_.reserve(carried.Entries.size() / kMarkEvery + 1);
    for (std::size_t e = 0, t = 0; e < carried.Entries.size(); ++e) {
        if (e % kMarkEvery == 0)
            todoAt_.push_back(static_cast<std::uint32_t>(t));
        if (t < carried.Todo.size() && carried.Todo[t].Row == carried.Entries[e].Row)
            ++t;
    }
}

BilingualUnits::Cursor BilingualUnits::At(std::size_t entry) const noexcept {
    entry = std::min(entry, carried_.Entries.size());
    // The end has to be answered before the marks are read: 8192 entries have two marks, and 8192
    // / 4096 would index a third.
    if (entry == carried_.Entries.size())
        return {entry, carried_.Todo.size()};
    Cursor at{entry / kMarkEvery * kMarkEvery, todoAt_[entry / kMarkEvery]};
    for (; at.entry < entry; ++at.entry)
        if (at.todo < carried_.Todo.size() && carried_.Todo[at.todo].Row == carried_.Entries[at.entry].Row)
            ++at.todo;
    return at;
}

bool BilingualUnits::Next(Cursor& at, exchange::BilingualUnit& unit) const {
    if (at.entry == carried_.Entries.size())
        return false;
    const std::size_t number = at.entry++;
    const CarriedEntry& entry = carried_.Entries[number];
    const table::Row& row = carried_.Table->at(entry.Row);
    const strio::PackedStrList& translation = *carried_.Translation;

    Utf8Into(row.Id, unit.Id);
    Utf8Into(row.Text, unit.Source);
    // The caller reuses the unit, and the branches below set these fields only for some rows, so a
    // value left here would show up in a later unit.
    unit.Previous.reset();
    unit.PreviousTranslation.reset();
    unit.Suggested.reset();
    unit.SuggestedFor.clear();
    unit.Match.clear();
    unit.MatchPercent = 0;

    unit.Occurrence = occurrence_[number];

    const bool todo = at.todo < carried_.Todo.size() && carried_.Todo[at.todo].Row == entry.Row;
    if (!todo) {
        unit.RowState = StateName(table::RowState::Identical); // carried: its original had this text
        unit.State = exchange::UnitState::Translated;
        Utf8Into(translation[entry.Translation].Text, unit.Target);
        return true;
    }
    const TodoRow& row_todo = carried_.Todo[at.todo];
    // What changed since the translation's original, which a translator reads as why the row is to translate.
    std::string_view previous;
    // A row to translate can be Identical too: its original had this text, but the translation
    // lacked the entry or held an untranslated copy.
    const table::RowState state = TodoState(row_todo, row.Text, original_, previous);
    unit.RowState = StateName(state);
    if (state == table::RowState::Updated)
        unit.Previous = strio::ansi::ToUtf8(previous);
    const Suggestion suggestion = at.todo < carried_.Suggestions.size() ? carried_.Suggestions[at.todo] : Suggestion();
    ++at.todo;

    // The text to start from: the former translation where it is one, else the suggestion.
    std::optional<std::string> start;
    if (row_todo.Translation != TodoRow::kNone) {
        const std::string_view former = translation[row_todo.Translation].Text;
        const std::uint32_t formerOriginal = carried_.Pairs.OfTranslation[row_todo.Translation];
        const std::string_view formerSource =
            formerOriginal == TranslationPairs::kNone ? std::string_view() : original_[formerOriginal].Text;
        // A copy of the source is no translation; let through, it would be offered as the former
        // one and keep the suggestion from being the starting text.
        if (!former.empty() && !IsUntranslatedCopy(formerSource, former)) {
            unit.PreviousTranslation = strio::ansi::ToUtf8(former);
            start = unit.PreviousTranslation;
        }
    }
    if (suggestion.Kind != SuggestionKind::None) {
        unit.Suggested = strio::ansi::ToUtf8(translation[suggestion.Translation].Text);
        const std::uint32_t from = carried_.Pairs.OfTranslation[suggestion.Translation];
        if (from != TranslationPairs::kNone)
            unit.SuggestedFor = strio::ansi::ToUtf8(original_[from].Text);
        unit.Match = MatchText(suggestion);
        unit.MatchPercent = suggestion.Percent;
        // A former translation goes before the suggestion, which is still recorded in its own
        // fields.
        if (!start)
            start = unit.Suggested;
    }
    // Any starting text, even from an exact suggestion, asks for review; without one the target is
    // empty.
    unit.State = start ? exchange::UnitState::NeedsReview : exchange::UnitState::NeedsTranslation;
    unit.Target = start ? std::move(*start) : std::string();
    return true;
}

void BilingualUnits::Make(std::size_t begin, std::size_t end, exchange::BilingualUnit& unit,
                          const std::function<void(exchange::BilingualUnit&)>& each) const {
    // The cursor is local, so calls for different ranges share no position. An end past the last
    // unit is harmless, as Next then returns false.
    for (Cursor at = At(begin); at.entry < end && Next(at, unit);)
        each(unit);
}

void WriteBilingualPo(const CarriedTranslation& carried, const strio::PackedStrList& original,
                      const exchange::BilingualHeader& header, const std::function<void(std::string_view)>& write) {
    exchange::WriteBilingualPo(BilingualUnits(carried, original), header, write);
}

void WriteBilingualXliff(const CarriedTranslation& carried, const strio::PackedStrList& original,
                         const exchange::BilingualHeader& header, const std::function<void(std::string_view)>& write) {
    exchange::WriteBilingualXliff(BilingualUnits(carried, original), header, write);
}

} // namespace translation
