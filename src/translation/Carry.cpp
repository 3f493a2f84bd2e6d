#include "Carry.h"

#include "EntriesInTurn.h"
#include "LocaleKey.h"
#include "NameIndex.h"
#include "TranslationPairs.h"

#include <stdexcept>

namespace translation {

namespace {

constexpr std::uint32_t kNone = CarriedEntry::kNone;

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

// The rows of the new original, `inFileOrder` (display positions in its file's order), in display order with the
// rows of each ID put in file order among themselves: the k-th place of an ID's rows in the table takes the ID's
// k-th entry of the file. So a translation written in this order pairs with its original entry by entry, and the
// IDs keep the table's order.
std::vector<std::uint32_t> WritingOrder(const table::ComparisonTable& rows, const std::vector<std::uint32_t>& inFileOrder) {
    std::vector<std::string_view> names;
    names.reserve(inFileOrder.size());
    for (std::uint32_t pos : inFileOrder)
        names.push_back(rows.at(pos).Id);
    const table::NameIndex ids(names);
    std::vector<std::uint32_t> lineOf(rows.size(), kNone);  // by display position
    std::vector<std::uint32_t> firstOf(names.size(), kNone); // each line's ID, by its first line
    for (std::uint32_t line = 0; line < names.size(); ++line) {
        lineOf[inFileOrder[line]] = line;
        if (firstOf[line] == kNone)
            for (std::uint32_t same = line; same != kNone; same = ids.Next(same))
                firstOf[same] = line;
    }
    EntriesInTurn inTurn(ids, names.size());
    std::vector<std::uint32_t> order;
    order.reserve(names.size());
    for (std::uint32_t pos = 0; pos < rows.size(); ++pos)
        if (const std::uint32_t line = lineOf[pos]; line != kNone)
            order.push_back(inFileOrder[inTurn.Take(firstOf[line])]);
    return order;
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

    // Each row's translated text, found in the new original's file order: the one of the original's entry with
    // the row's text where there is one, else the one at the row's place among the rows of its ID.
    std::vector<std::uint32_t> translationOf(rows.size(), kNone);
    std::vector<bool> carries(rows.size(), false);
    EntriesInTurn withText(originalIds, original.size());
    EntriesInTurn atPlace(originalIds, original.size());
    // The rows' IDs are looked up a batch at a time, whose look-ups wait for memory together.
    const std::vector<std::uint32_t> inFileOrder = rows.LastFileOrder();
    table::KeyBatch batch;
    std::uint32_t firsts[table::NameIndex::kBatch];
    for (std::size_t n = 0; n < inFileOrder.size(); n += batch.size()) {
        batch.clear();
        while (!batch.full() && n + batch.size() < inFileOrder.size())
            batch.Add(rows.at(inFileOrder[n + batch.size()]).Id);
        batch.First(originalIds, firsts);
        for (std::size_t k = 0; k < batch.size(); ++k) {
            const std::uint32_t pos = inFileOrder[n + k];
            const std::string_view text = rows.at(pos).Text;
            const std::uint32_t placed = atPlace.Take(firsts[k]);
            const std::uint32_t match =
                withText.TakeIf(firsts[k], [&](std::uint32_t o) { return original[o].Text == text; });
            if (match != kNone && pairs.OfOriginal[match] != kNone) {
                translationOf[pos] = pairs.OfOriginal[match];
                carries[pos] = !pairs.UntranslatedCopy[match];
            } else {
                translationOf[pos] = placed == kNone ? kNone : pairs.OfOriginal[placed];
            }
        }
    }

    const std::vector<std::uint32_t> order = WritingOrder(rows, inFileOrder);
    constexpr std::size_t kStep = 4096; // rows per progress step
    carried.Entries.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (progress && (i + 1) % kStep == 0)
            progress->Step(static_cast<std::int64_t>(kStep));
        const std::uint32_t pos = order[i];
        if (carries[pos]) {
            carried.Entries.push_back({pos, translationOf[pos]});
            ++carried.Counts.Carried;
        } else {
            carried.Entries.push_back({pos, kNone});
            carried.Todo.push_back({pos, translationOf[pos]});
            ++carried.Counts.Untranslated;
        }
    }
    if (const std::size_t rest = rows.size() - order.size() / kStep * kStep; progress && rest > 0)
        progress->Step(static_cast<std::int64_t>(rest));
    carried.Counts.Written = static_cast<std::int64_t>(carried.Entries.size());
    carried.Counts.Unpaired = UnpairedEntries(pairs);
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
    std::string warning;
    if (counts.Carried == 0 && counts.TranslationHasIds)
        warning = "引継：0 — 翻訳とその原文の指定を確かめてください";
    if (counts.Unpaired > 0) {
        if (!warning.empty())
            warning += '\n';
        warning += "翻訳と原文の ID が " + std::to_string(counts.Unpaired) + " 件食い違っています — 原文の指定を確かめてください";
    }
    return warning;
}

} // namespace translation
