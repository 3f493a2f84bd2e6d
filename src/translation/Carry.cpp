#include "Carry.h"

#include "LocaleKey.h"
#include "NameIndex.h"
#include "TranslationPairs.h"

#include <stdexcept>

namespace translation {

namespace {

constexpr std::uint32_t kNone = CarriedEntry::kNone;

// The rows' display positions in the order of their numbers.
std::vector<std::uint32_t> ByNumber(const table::ComparisonTable& rows) {
    std::vector<std::uint32_t> positions(rows.size());
    for (std::size_t pos = 0; pos < rows.size(); ++pos)
        positions[rows.at(pos).Number - 1] = static_cast<std::uint32_t>(pos);
    return positions;
}

// The original's entries of one ID with a given text, taken one at a time in file order.
class TextMatches {
public:
    TextMatches(const strio::PackedStrList& original, const table::NameIndex& ids)
        : original_(original), ids_(ids), used_(original.size(), false), start_(original.size(), kUnset) {}

    // For the ID whose first line is `first` (or none: kNone).
    std::uint32_t TakeFrom(std::uint32_t first, std::string_view text) {
        if (first == kNone)
            return kNone;
        if (ids_.Next(first) == kNone) // an ID of one line, the most common
            return Take(first, text) ? first : kNone;
        // An ID of many lines with one text takes them one after another: the lines taken at its head are passed
        // over once, not at every look-up.
        std::uint32_t& start = start_[first];
        std::uint32_t line = start == kUnset ? first : start;
        while (line != kNone && used_[line])
            line = ids_.Next(line);
        start = line;
        for (; line != kNone; line = ids_.Next(line))
            if (Take(line, text))
                return line;
        return kNone;
    }

private:
    static constexpr std::uint32_t kUnset = kNone - 1;

    bool Take(std::uint32_t line, std::string_view text) {
        if (used_[line] || original_[line].Text != text)
            return false;
        used_[line] = true;
        return true;
    }

    const strio::PackedStrList& original_;
    const table::NameIndex& ids_;
    std::vector<bool> used_;
    std::vector<std::uint32_t> start_; // for each ID of several lines, by its first, the first line not taken
};

// Whether the translation holds the ID of any row with a state.
bool HasIdOfRows(const strio::PackedStrList& translation, const table::ComparisonTable& rows) {
    const table::NameIndex ids(translation);
    std::string key;
    for (const table::Row& row : rows.rows()) {
        if (row.State == table::RowState::None)
            continue;
        key.clear();
        table::AppendFoldKey(row.Id, key);
        if (ids.First(key, table::NameIndex::Hash(key)) != kNone)
            return true;
    }
    return false;
}

} // namespace

CarriedTranslation CarryTranslation(const table::ComparisonTable& rows, const strio::PackedStrList& original,
                                    const strio::PackedStrList& oldTranslation, table::MergeProgress* progress) {
    if (rows.size() >= kNone - 1 || original.size() >= kNone - 1 || oldTranslation.size() >= kNone - 1)
        throw std::length_error("too many rows or entries to carry a translation over");
    if (progress)
        progress->SetMaximum(static_cast<std::int64_t>(rows.size()));
    CarriedTranslation carried;
    carried.Table = &rows;
    carried.Translation = &oldTranslation;

    const table::NameIndex originalIds(original);
    carried.Pairs = PairTranslation(original, oldTranslation, originalIds);
    const TranslationPairs& pairs = carried.Pairs;

    // Each row's translated text, found in the order of the rows' numbers: the one of the original's entry with
    // the row's text where there is one, else the one at the row's place among the rows of its ID.
    std::vector<std::uint32_t> translationOf(rows.size(), kNone);
    std::vector<bool> carries(rows.size(), false);
    TextMatches matches(original, originalIds);
    LinesInTurn atPlace(originalIds, original.size());
    // The rows' IDs are looked up a batch at a time, whose look-ups wait for memory together.
    const std::vector<std::uint32_t> positions = ByNumber(rows);
    table::KeyBatch batch;
    std::uint32_t batchRows[table::NameIndex::kBatch];
    std::uint32_t firsts[table::NameIndex::kBatch];
    for (std::size_t n = 0; n < positions.size();) {
        batch.clear();
        for (; n < positions.size() && !batch.full(); ++n)
            if (const table::Row& row = rows.at(positions[n]); row.State != table::RowState::None) {
                batchRows[batch.size()] = positions[n];
                batch.Add(row.Id);
            }
        batch.First(originalIds, firsts);
        for (std::size_t k = 0; k < batch.size(); ++k) {
            const std::uint32_t pos = batchRows[k];
            const std::uint32_t placed = atPlace.TakeFrom(firsts[k]);
            const std::uint32_t match = matches.TakeFrom(firsts[k], rows.at(pos).Text);
            if (match != kNone && pairs.OfOriginal[match] != kNone) {
                translationOf[pos] = pairs.OfOriginal[match];
                carries[pos] = !pairs.UntranslatedCopy[match];
            } else {
                translationOf[pos] = placed == kNone ? kNone : pairs.OfOriginal[placed];
            }
        }
    }

    constexpr std::size_t kStep = 4096; // rows per progress step
    carried.Entries.reserve(rows.size());
    for (std::size_t pos = 0; pos < rows.size(); ++pos) {
        if (progress && (pos + 1) % kStep == 0)
            progress->Step(static_cast<std::int64_t>(kStep));
        if (rows.at(pos).State == table::RowState::None)
            continue;
        if (carries[pos]) {
            carried.Entries.push_back({static_cast<std::uint32_t>(pos), translationOf[pos]});
            ++carried.Counts.Carried;
        } else {
            carried.Entries.push_back({static_cast<std::uint32_t>(pos), kNone});
            carried.Todo.push_back({static_cast<std::uint32_t>(pos), translationOf[pos]});
            ++carried.Counts.Untranslated;
        }
    }
    if (progress && rows.size() % kStep != 0)
        progress->Step(static_cast<std::int64_t>(rows.size() % kStep));
    carried.Counts.Written = static_cast<std::int64_t>(carried.Entries.size());
    // Asked only where it matters: nothing carried may mean a wrong file was named.
    carried.Counts.TranslationHasIds = carried.Counts.Carried > 0 || HasIdOfRows(oldTranslation, rows);
    return carried;
}

strio::StrEntryView CarriedTranslation::Entry(std::size_t i) const noexcept {
    const CarriedEntry& e = Entries[i];
    const table::Row& row = Table->at(e.Row);
    return {row.Id, e.Translation == kNone ? row.Text : (*Translation)[e.Translation].Text};
}

void AddSuggestions(CarriedTranslation& carried, const strio::PackedStrList& original, bool putExact) {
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
    if (counts.Suggested >= 0)
        text += " 候補：" + std::to_string(counts.Suggested);
    return text;
}

std::string CarryWarning(const CarryCounts& counts) {
    if (counts.Carried != 0 || !counts.TranslationHasIds)
        return {};
    return "引継：0 — 翻訳とその原文の指定を確かめてください";
}

} // namespace translation
