#include "Carry.h"

#include "LocaleKey.h"
#include "NameIndex.h"
#include "TranslationPairs.h"

#include <stdexcept>

namespace table {

namespace {

constexpr std::uint32_t kNone = CarriedEntry::kNone;

// The rows' display positions in the order of their numbers.
std::vector<std::uint32_t> ByNumber(const ComparisonTable& rows) {
    // Numbers run from 1 to N without gaps, so each slot is filled once: a row numbered 3 shown
    // first gives positions[2] = 0.
    std::vector<std::uint32_t> positions(rows.size());
    for (std::size_t pos = 0; pos < rows.size(); ++pos)
        positions[rows.at(pos).Number - 1] = static_cast<std::uint32_t>(pos);
    return positions;
}

// The original's entries of one ID with a given text, taken one at a time in file order.
class TextMatches {
public:
    explicit TextMatches(const strio::StrList& original)
        : original_(original), index_(original), used_(original.size(), false) {}

    // Walks the chain of entries under the key and marks the one it returns, so two rows with the
    // same ID and text receive two different entries. Once all equal ones are used up it returns
    // kNone.
    std::uint32_t Take(std::string_view key, std::string_view text) {
        for (std::uint32_t line = index_.First(key, NameIndex::Hash(key)); line != kNone; line = index_.Next(line))
            if (!used_[line] && original_[line].Text == text) {
                used_[line] = true;
                return line;
            }
        return kNone;
    }

private:
    const strio::StrList& original_;
    NameIndex index_;
    std::vector<bool> used_;
};

} // namespace

CarriedTranslation CarryTranslation(const ComparisonTable& rows, const strio::StrList& original,
                                    const strio::StrList& oldTranslation, MergeProgress* progress) {
    // Positions are stored in 32 bits and kNone marks "no entry", so no real position may reach
    // that value.
    if (rows.size() >= kNone - 1 || original.size() >= kNone - 1 || oldTranslation.size() >= kNone - 1)
        throw std::length_error("too many rows or entries to carry a translation over");
    if (progress)
        progress->SetMaximum(static_cast<std::int64_t>(rows.size()));
    CarriedTranslation carried;
    // Both are borrowed pointers: the table and the old translation must outlive the result, since
    // Entry reads through them.
    carried.Table = &rows;
    carried.Translation = &oldTranslation;

    const NameIndex translationIds(oldTranslation);
    carried.Pairs = PairTranslation(original, oldTranslation, translationIds);
    const TranslationPairs& pairs = carried.Pairs;

    // Each row's translated text, found in the order of the rows' numbers: the one of the original's entry with
    // the row's text where there is one, else the one at the row's place among the rows of its ID.
    std::vector<std::uint32_t> translationOf(rows.size(), kNone);
    std::vector<bool> fromOriginal(rows.size(), false);
    TextMatches matches(original);
    LinesInTurn atPlace(translationIds, oldTranslation.size());
    std::string key;
    for (std::uint32_t pos : ByNumber(rows)) {
        const Row& row = rows.at(pos);
        if (row.State == RowState::None)
            continue;
        key.clear();
        AppendFoldKey(row.Id, key);
        // Taken for every row with a state, even if the text match below wins, because the place
        // counts all rows of the ID. Skipping it for matched rows would shift the later ones.
        const std::uint32_t placed = atPlace.Take(key);
        if (placed != kNone)
            carried.Counts.TranslationHasIds = true;
        const std::uint32_t match = matches.Take(key, row.Text);
        // A matching entry without a translated partner does not count; the row then falls back to
        // the entry at its place.
        if (match != kNone && pairs.OfOriginal[match] != kNone) {
            translationOf[pos] = pairs.OfOriginal[match];
            // A partner that is merely a copy of the original stays in translationOf, but the row
            // is still listed as untranslated.
            fromOriginal[pos] = !IsUntranslatedCopy(original[match].Text, oldTranslation[translationOf[pos]].Text);
        } else {
            translationOf[pos] = placed;
        }
    }

    constexpr std::size_t kStep = 4096; // rows per progress step
    carried.Entries.reserve(rows.size());
    for (std::size_t pos = 0; pos < rows.size(); ++pos) {
        // With 10000 rows this steps at 4096 and 8192, and the step after the loop adds the
        // remaining 1808, so the sum equals the maximum.
        if (progress && (pos + 1) % kStep == 0)
            progress->Step(static_cast<std::int64_t>(kStep));
        if (rows.at(pos).State == RowState::None)
            continue;
        if (fromOriginal[pos]) {
            carried.Entries.push_back({static_cast<std::uint32_t>(pos), translationOf[pos]});
            ++carried.Counts.Carried;
        } else {
            // The entry gets kNone so that the row's own text is written, while the to-do row
            // remembers the old text found by place or copy, if there was one.
            carried.Entries.push_back({static_cast<std::uint32_t>(pos), kNone});
            carried.Todo.push_back({static_cast<std::uint32_t>(pos), translationOf[pos]});
            ++carried.Counts.Untranslated;
        }
    }
    if (progress && rows.size() % kStep != 0)
        progress->Step(static_cast<std::int64_t>(rows.size() % kStep));
    carried.Counts.Written = static_cast<std::int64_t>(carried.Entries.size());
    return carried;
}

// Returns views, not copies, into the table and the old translation; i must be below
// Entries.size().
strio::StrEntryView CarriedTranslation::Entry(std::size_t i) const noexcept {
    const CarriedEntry& e = Entries[i];
    const Row& row = Table->at(e.Row);
    return {row.Id, e.Translation == kNone ? row.Text : std::string_view((*Translation)[e.Translation].Text)};
}

void AddSuggestions(CarriedTranslation& carried, const strio::StrList& original, bool putExact) {
    TranslationMemory memory(original, *carried.Translation, carried.Pairs);
    carried.Suggestions.clear();
    carried.Suggestions.reserve(carried.Todo.size());
    carried.Counts.Suggested = 0;
    for (const TodoRow& todo : carried.Todo) {
        carried.Suggestions.push_back(memory.Suggest(carried.Table->at(todo.Row).Text));
        if (carried.Suggestions.back().Kind != SuggestionKind::None)
            ++carried.Counts.Suggested;
    }
    if (!putExact)
        return;
    // The rows to translate are the entries written with their current text, in the same order.
    std::size_t t = 0;
    // One pass over both lists suffices: with entries for rows 0, 1, 2, 4 and to-do rows 1, 4, t
    // moves on at row 1 and again at row 4.
    for (CarriedEntry& entry : carried.Entries) {
        if (t == carried.Todo.size())
            break;
        if (entry.Row != carried.Todo[t].Row)
            continue;
        if (carried.Suggestions[t].Kind == SuggestionKind::Exact)
            entry.Translation = carried.Suggestions[t].Translation;
        ++t;
    }
}

std::string CarryText(const CarryCounts& counts) {
    std::string text = "書込：" + std::to_string(counts.Written) + " 引継：" + std::to_string(counts.Carried) +
                       " 未翻訳：" + std::to_string(counts.Untranslated);
    // A negative count leaves this part out, while zero is shown as a search that found nothing.
    if (counts.Suggested >= 0)
        text += " 候補：" + std::to_string(counts.Suggested);
    return text;
}

// Warns only if nothing was carried although at least one row's ID had an entry in the
// translation; otherwise the text is empty.
std::string CarryWarning(const CarryCounts& counts) {
    if (counts.Carried != 0 || !counts.TranslationHasIds)
        return {};
    return "引継：0 — 翻訳とその原文の指定を確かめてください";
}

} // namespace table
