#include "Carry.h"

#include "EntriesInTurn.h"
#include "InParts.h"
#include "LocaleKey.h"
#include "NameIndex.h"
#include "TranslationPairs.h"

#include <algorithm>
#include <stdexcept>

namespace translation {

namespace {

constexpr std::uint32_t kNone = CarriedEntry::kNone;

// Below this many rows to translate a thread costs more than it saves; beyond a few threads, the memory they all
// read is what they wait on.
constexpr std::size_t kRowsToSuggestPerThread = 2'000;
constexpr std::size_t kMaxSuggestThreads = 8;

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

// The rows with a state grouped by ID (as the merge matches IDs): a row's group is the old original's first entry
// of its ID, or, for an ID the old original lacks, a number past those. Most IDs have one row; only the rows of
// an ID that the new original holds several times need its file order.
struct RowGroups {
    std::vector<std::uint32_t> Of;   // for each display position, its row's group; kNone for a row without a state
    std::vector<std::uint32_t> Size; // the rows of each group
    std::vector<std::uint32_t>
        Original;          // for each display position, the old original's first entry of its ID, or kNone
    bool Repeated = false; // whether any group has more than one row
};

RowGroups GroupRows(const table::ComparisonTable& rows, const table::NameIndex& originalIds, std::size_t originalSize) {
    RowGroups groups;
    groups.Of.assign(rows.size(), kNone);
    groups.Original.assign(rows.size(), kNone);
    std::vector<std::uint32_t> unknown; // display positions of the rows whose ID the old original lacks
    // The IDs are looked up a batch at a time, whose look-ups wait for memory together.
    table::KeyBatch batch;
    std::uint32_t positions[table::NameIndex::kBatch];
    std::uint32_t firsts[table::NameIndex::kBatch];
    for (std::uint32_t pos = 0; pos < rows.size();) {
        batch.clear();
        for (; pos < rows.size() && !batch.full(); ++pos)
            if (const table::Row& row = rows.at(pos); row.State != table::RowState::None) {
                positions[batch.size()] = pos;
                batch.Add(row.Id);
            }
        batch.First(originalIds, firsts);
        for (std::size_t k = 0; k < batch.size(); ++k) {
            groups.Original[positions[k]] = firsts[k];
            groups.Of[positions[k]] = firsts[k];
            if (firsts[k] == kNone)
                unknown.push_back(positions[k]);
        }
    }
    if (!unknown.empty()) {
        std::vector<std::string_view> names;
        names.reserve(unknown.size());
        for (std::uint32_t pos : unknown)
            names.push_back(rows.at(pos).Id);
        const table::NameIndex ids(names);
        for (std::uint32_t i = 0; i < unknown.size(); ++i)
            if (groups.Of[unknown[i]] == kNone)
                for (std::uint32_t same = i; same != kNone; same = ids.Next(same))
                    groups.Of[unknown[same]] = static_cast<std::uint32_t>(originalSize + i);
    }
    groups.Size.assign(originalSize + unknown.size(), 0);
    for (std::uint32_t g : groups.Of)
        if (g != kNone)
            groups.Repeated = ++groups.Size[g] > 1 || groups.Repeated;
    return groups;
}

// The rows with a state in display order, except that the rows of each ID stand in the new original's order
// (`inFileOrder`, display positions in its file's order) among themselves: the k-th place of an ID's rows in the
// table takes the ID's k-th entry of the file. So a translation written in this order pairs with its original
// entry by entry, and the IDs keep the table's order.
std::vector<std::uint32_t> WritingOrder(const table::ComparisonTable& rows, const RowGroups& groups,
                                        const std::vector<std::uint32_t>& inFileOrder) {
    std::vector<std::uint32_t> order;
    order.reserve(inFileOrder.size());
    if (!groups.Repeated) {
        for (std::uint32_t pos = 0; pos < rows.size(); ++pos)
            if (groups.Of[pos] != kNone)
                order.push_back(pos);
        return order;
    }
    // The rows of each group of several, chained in file order; next[pos] follows pos.
    std::vector<std::uint32_t> head(groups.Size.size(), kNone), next(rows.size(), kNone), last(groups.Size.size());
    for (std::uint32_t pos : inFileOrder) {
        const std::uint32_t g = groups.Of[pos];
        if (groups.Size[g] < 2)
            continue;
        if (head[g] == kNone)
            head[g] = pos;
        else
            next[last[g]] = pos;
        last[g] = pos;
    }
    for (std::uint32_t pos = 0; pos < rows.size(); ++pos) {
        const std::uint32_t g = groups.Of[pos];
        if (g == kNone)
            continue;
        if (groups.Size[g] < 2) {
            order.push_back(pos);
            continue;
        }
        order.push_back(head[g]);
        head[g] = next[head[g]];
    }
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
    const RowGroups groups = GroupRows(rows, originalIds, original.size());

    // Each row's translated text: the one of the original's entry with the row's text where there is one, else the
    // one at the row's place among the rows of its ID. The rows of an ID take the original's entries in turn, in
    // the new original's order.
    std::vector<std::uint32_t> translationOf(rows.size(), kNone);
    std::vector<std::uint32_t> originalOf(rows.size(), kNone);
    std::vector<bool> carries(rows.size(), false);
    EntriesInTurn withText(originalIds, original.size());
    EntriesInTurn atPlace(originalIds, original.size());
    const auto find = [&](std::uint32_t pos) {
        const std::uint32_t first = groups.Original[pos];
        const std::string_view text = rows.at(pos).Text;
        const std::uint32_t placed = atPlace.Take(first);
        const std::uint32_t match = withText.TakeIf(first, [&](std::uint32_t o) { return original[o].Text == text; });
        originalOf[pos] = match != kNone ? match : placed;
        if (match != kNone && pairs.OfOriginal[match] != kNone) {
            translationOf[pos] = pairs.OfOriginal[match];
            carries[pos] = !pairs.UntranslatedCopy[match];
        } else {
            translationOf[pos] = placed == kNone ? kNone : pairs.OfOriginal[placed];
        }
    };
    // The rows of an ID of one row in display order, which reads the table in the order it lies in memory; those
    // of the others in the new original's order.
    for (std::uint32_t pos = 0; pos < rows.size(); ++pos)
        if (const std::uint32_t g = groups.Of[pos]; g != kNone && groups.Size[g] == 1)
            find(pos);
    std::vector<std::uint32_t> inFileOrder;
    if (groups.Repeated) {
        inFileOrder = rows.LastFileOrder();
        for (std::uint32_t pos : inFileOrder)
            if (groups.Size[groups.Of[pos]] > 1)
                find(pos);
    }

    const std::vector<std::uint32_t> order = WritingOrder(rows, groups, inFileOrder);
    constexpr std::size_t kStep = 4096; // rows per progress step
    carried.Entries.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (progress && (i + 1) % kStep == 0)
            progress->Step(static_cast<std::int64_t>(kStep));
        const std::uint32_t pos = order[i];
        if (groups.Repeated && groups.Size[groups.Of[pos]] > 1)
            carried.SharedIds.push_back(static_cast<std::uint32_t>(i));
        if (carries[pos]) {
            carried.Entries.push_back({pos, translationOf[pos]});
            ++carried.Counts.Carried;
        } else {
            carried.Entries.push_back({pos, kNone});
            carried.Todo.push_back({pos, translationOf[pos], originalOf[pos]});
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

table::RowState TodoState(const TodoRow& todo, std::string_view text, const strio::PackedStrList& original,
                          std::string_view& previous) {
    previous = {};
    if (todo.Original == TodoRow::kNone)
        return table::RowState::Added;
    if (original[todo.Original].Text == text)
        return table::RowState::Identical;
    previous = original[todo.Original].Text;
    return table::RowState::Updated;
}

strio::StrEntryView CarriedTranslation::Entry(std::size_t i) const noexcept {
    const CarriedEntry& e = Entries[i];
    const table::Row& row = Table->at(e.Row);
    return {row.Id, e.Translation == kNone ? row.Text : (*Translation)[e.Translation].Text};
}

namespace {

void AddSuggestionsFrom(CarriedTranslation& carried, const TranslationMemory& memory, bool putExact) {
    // The rows are asked for in parts, one thread each: a search waits mostly on memory, which the cores wait on
    // side by side.
    std::vector<Suggestion>& suggestions = carried.Suggestions;
    suggestions.assign(carried.Todo.size(), Suggestion());
    strio::InParts(strio::PartsFor(suggestions.size(), kRowsToSuggestPerThread, kMaxSuggestThreads), suggestions.size(),
                   [&](std::size_t, std::size_t begin, std::size_t end) {
                       TranslationMemory::Asker asker;
                       // An updated text is most often like the text it replaced: the search starts there.
                       for (std::size_t i = begin; i < end; ++i) {
                           const table::Row& row = carried.Table->at(carried.Todo[i].Row);
                           suggestions[i] = memory.Suggest(row.Text, asker, row.Prev);
                       }
                   });
    carried.Counts.Suggested = static_cast<std::int64_t>(std::count_if(
        suggestions.begin(), suggestions.end(), [](const Suggestion& s) { return s.Kind != SuggestionKind::None; }));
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

} // namespace

SuggestionMemory::SuggestionMemory(const strio::PackedStrList& original, const strio::PackedStrList& oldTranslation)
    : SuggestionMemory(original, oldTranslation, PairTranslation(original, oldTranslation)) {}

SuggestionMemory::SuggestionMemory(const strio::PackedStrList& original, const strio::PackedStrList& oldTranslation,
                                   TranslationPairs pairs)
    : pairs_(std::move(pairs)), memory_(original, oldTranslation, pairs_) {}

void AddSuggestions(CarriedTranslation& carried, const strio::PackedStrList& original, bool putExact) {
    const TranslationMemory memory(original, *carried.Translation, carried.Pairs);
    AddSuggestionsFrom(carried, memory, putExact);
}

void AddSuggestions(CarriedTranslation& carried, const SuggestionMemory& memory, bool putExact) {
    AddSuggestionsFrom(carried, memory.Memory(), putExact);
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
        warning += "翻訳と原文の ID が " + std::to_string(counts.Unpaired) +
                   " 件食い違っています — 原文の指定を確かめてください";
    }
    return warning;
}

} // namespace translation
