#include "OpenTranslation.h"

#include "AnsiCodePage.h"
#include "FilledText.h"
#include "InParts.h"
#include "NameIndex.h"
#include "Prefetch.h"
#include "ReturnedUnits.h"
#include "TranslationPairs.h"
#include "UntranslatedCopy.h"
#include "Utf8.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <future>
#include <numeric>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace translation {

std::string_view StateText(TranslationState state) noexcept {
    switch (state) {
    case TranslationState::Done:
        return "済";
    case TranslationState::Todo:
        return "未訳";
    case TranslationState::Check:
        return "要確認";
    case TranslationState::None:
        break;
    }
    return {};
}

std::string CountsText(const TranslationCounts& counts) {
    return "済 " + std::to_string(counts.Done) + "／未訳 " + std::to_string(counts.Todo) + "／要確認 " +
           std::to_string(counts.Check);
}

TypedText FromTyped(std::u16string_view typed) {
    const std::string utf8 = Utf8(typed);
    if (const std::string unheld = exchange::FirstUnheld(utf8); !unheld.empty())
        return {{}, "「" + unheld + "」は Shift_JIS で書けません"};
    std::string bytes = strio::ansi::FromUtf8(utf8);
    // The same rules as a text brought back by fill: an STR file keeps one line per text.
    if (bytes.find_first_of("\r\n") != std::string::npos)
        return {{}, "改行は STR ファイルに書けません（\\n と書いてください）"};
    if (!StrKeeps(bytes))
        return {{}, "制御文字（" + UnkeptControl(bytes) + "）は STR ファイルに書けません"};
    return {std::move(bytes), std::nullopt};
}

namespace {

// Below this many entries a thread costs more than it saves.
constexpr std::size_t kEntriesPerThread = 50'000;
constexpr std::size_t kMaxThreads = 4;
constexpr std::size_t kAhead = 16; // entries read ahead

std::uint8_t Capped(std::size_t findings) {
    return static_cast<std::uint8_t>(std::min<std::size_t>(findings, 255));
}

// An entry's text: the old translation's entry of that number, an edited text (this bit and its place in the side
// store), or none (kNone).
constexpr std::uint32_t kEdited = 0x8000'0000u;

} // namespace

struct OpenTranslation::Impl {
    Impl(const table::ComparisonTable& table, strio::PackedStrList originalList, strio::PackedStrList translationList,
         TokenRules tokenRules)
        : rows(table), original(std::move(originalList)), translation(std::move(translationList)),
          rules(std::move(tokenRules)) {}

    void Open(table::MergeProgress* progress);
    void BuildGroups();
    void ReviewAll();

    const table::Row& RowOf(std::size_t entry) const;
    void Relocate() const;
    std::string_view Text(std::size_t entry) const noexcept;
    strio::StrEntryView Written(std::size_t entry) const;
    std::uint8_t CountFindings(std::size_t entry) const;
    void Findings(std::size_t entry, std::vector<ReviewFinding>& out) const;
    ReviewFinding TwoWays(std::uint32_t group) const;
    void Rescan(std::uint32_t group);
    void SetTwoWays(bool before, bool after) noexcept { twoWays = twoWays + after - before; }

    struct Change {
        std::uint32_t Entry = 0;
        std::uint32_t Before = kNone, After = kNone; // texts
        TranslationState StateBefore = TranslationState::None, StateAfter = TranslationState::None;
    };
    // Sets an entry's text and state, and keeps the counts and findings true.
    void Set(std::uint32_t entry, std::uint32_t text, TranslationState state);
    // After a step: where the answer whether the translation is written without Japanese letters flips, every
    // entry's 訳し残し may change.
    void Settle();
    std::vector<std::uint32_t> Apply(const std::vector<Change>& step, bool forward);

    const table::ComparisonTable& rows;
    strio::PackedStrList original;
    strio::PackedStrList translation;
    TokenRules rules;
    CarryCounts carried;
    bool newVersion = false;

    // Per entry, in the carry's order: a few bytes each, for a million rows.
    std::vector<std::uint32_t> number;           // its row's number
    mutable std::vector<std::uint32_t> position; // its row's display position, as last found
    std::vector<std::uint32_t> text;             // its 訳文 (kEdited, kNone)
    std::vector<TranslationState> state;
    std::vector<std::uint8_t> findings; // how many findings stand at its line, beside 訳の揺れ
    std::vector<bool> japanese;         // whether it counts as a text with Japanese letters (JapaneseUse::With)
    std::vector<std::uint32_t> entryOf; // for each row number, its entry or kNone
    std::deque<std::string> edited;     // the texts typed, never moved: the undo steps name them
    TranslationCounts counts;

    // 訳し残し: the translated texts with and without Japanese letters, and the answer they give.
    std::size_t with = 0, without = 0;
    bool withoutJapanese = false;

    // 訳の揺れ: the entries whose original text (the row's text, never changed) other entries share, in groups of
    // one text, each group's entries ascending; for each group its first entry that suggests and how many of those
    // after it have another translation.
    std::vector<std::uint32_t> groupOf; // per entry, or kNone
    std::vector<std::uint32_t> groupStart;
    std::vector<std::uint32_t> groupEntries;
    struct Group {
        std::uint32_t First = kNone;
        std::uint32_t Differ = 0;
    };
    std::vector<Group> groups;
    std::size_t twoWays = 0;       // groups translated in different ways
    std::size_t entryFindings = 0; // the sum of `findings`

    std::vector<std::vector<Change>> steps;
    std::size_t done = 0;                 // steps[0, done) are applied
    std::optional<std::size_t> saved = 0; // `done` when last saved or opened; none once that state is gone

    // Declared last, so that the thread ends before the lists it reads go.
    mutable std::future<std::unique_ptr<SuggestionMemory>> building;
    mutable std::unique_ptr<SuggestionMemory> memory;
    mutable TranslationMemory::Asker asker;
    mutable std::unordered_map<std::uint32_t, Suggestion> suggested;
};

void OpenTranslation::Impl::Open(table::MergeProgress* progress) {
    if (translation.size() >= kEdited)
        throw std::length_error("too many entries in the translation");
    TranslationPairs pairs;
    {
        CarriedTranslation carry = CarryTranslation(rows, original, translation, progress);
        carried = carry.Counts;
        const std::size_t n = carry.Entries.size();
        number.resize(n);
        position.resize(n);
        text.assign(n, kNone);
        state.assign(n, TranslationState::Done);
        entryOf.assign(rows.size() + 1, kNone); // rows are numbered from 1 as they are appended
        std::size_t t = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const CarriedEntry& entry = carry.Entries[i];
            const table::Row& row = rows.at(entry.Row);
            number[i] = row.Number;
            position[i] = entry.Row;
            if (row.Number >= entryOf.size())
                entryOf.resize(static_cast<std::size_t>(row.Number) + 1, kNone);
            entryOf[row.Number] = static_cast<std::uint32_t>(i);
            if (entry.Translation != kNone) {
                text[i] = entry.Translation;
                ++counts.Done;
                continue;
            }
            // A former translation to start from, unless it is a copy of the text it was made from.
            const std::uint32_t former = carry.Todo[t++].Translation;
            const std::uint32_t from = former == kNone ? kNone : carry.Pairs.OfTranslation[former];
            if (former != kNone &&
                (from == kNone || !IsUntranslatedCopy(original[from].Text, translation[former].Text))) {
                text[i] = former;
                state[i] = TranslationState::Check;
                ++counts.Check;
            } else {
                state[i] = TranslationState::Todo;
                ++counts.Todo;
            }
        }
        pairs = std::move(carry.Pairs); // the suggestions' memory reads them
    }
    const std::vector<std::uint32_t> inFile = rows.LastFileOrder();
    newVersion = inFile.size() != original.size();
    for (std::size_t k = 0; !newVersion && k < inFile.size(); ++k) {
        const table::Row& row = rows.at(inFile[k]);
        newVersion = row.Id != original[k].Id || row.Text != original[k].Text;
    }
    BuildGroups();
    ReviewAll();
    building = std::async(std::launch::async, [this, pairs = std::move(pairs)]() mutable {
        return std::make_unique<SuggestionMemory>(original, translation, std::move(pairs));
    });
}

void OpenTranslation::Impl::BuildGroups() {
    const std::size_t n = number.size();
    // Each entry's first entry of the same text, found through a table of open addressing (entry + 1 per slot).
    std::vector<std::uint32_t> leader(n, kNone);
    std::vector<std::uint32_t> size(n, 0);
    {
        // Each slot the high bits of its text's hash and its entry + 1, so that few texts are read to compare.
        std::vector<std::uint64_t> slots(std::bit_ceil(std::max<std::size_t>(16, n * 2)), 0);
        const std::size_t mask = slots.size() - 1;
        // The hashes of the next entries' texts, their slots asked for ahead of their reading.
        std::size_t hashes[kAhead];
        const auto hashOf = [&](std::size_t e) {
            const std::size_t hash = table::NameIndex::Hash(rows.at(position[e]).Text);
            table::PrefetchAddress(&slots[hash & mask]);
            return hash;
        };
        for (std::uint32_t e = 0; e < std::min(n, kAhead); ++e)
            hashes[e] = hashOf(e);
        for (std::uint32_t e = 0; e < n; ++e) {
            const std::size_t hash = hashes[e % kAhead];
            if (e + kAhead < n)
                hashes[e % kAhead] = hashOf(e + kAhead);
            const std::string_view t = rows.at(position[e]).Text;
            if (t.empty())
                continue; // an empty text suggests nothing
            const std::uint64_t tag = static_cast<std::uint64_t>(hash) >> 32 << 32;
            std::size_t s = hash & mask;
            for (; slots[s] != 0; s = (s + 1) & mask)
                if ((slots[s] & ~0xFFFF'FFFFull) == tag &&
                    rows.at(position[static_cast<std::uint32_t>(slots[s]) - 1]).Text == t)
                    break;
            if (slots[s] == 0)
                slots[s] = tag | (e + 1);
            leader[e] = static_cast<std::uint32_t>(slots[s]) - 1;
            ++size[leader[e]];
        }
    }
    groupOf.assign(n, kNone);
    std::vector<std::uint32_t> groupOfLeader(n, kNone);
    groupStart.push_back(0);
    for (std::uint32_t e = 0; e < n; ++e)
        if (size[e] > 1) {
            groupOfLeader[e] = static_cast<std::uint32_t>(groups.size());
            groups.emplace_back();
            groupStart.push_back(groupStart.back() + size[e]);
        }
    groupEntries.resize(groupStart.back());
    std::vector<std::uint32_t> filled(groupStart.begin(), groupStart.end() - 1);
    for (std::uint32_t e = 0; e < n; ++e)
        if (leader[e] != kNone && size[leader[e]] > 1) {
            const std::uint32_t g = groupOfLeader[leader[e]];
            groupOf[e] = g;
            groupEntries[filled[g]++] = e;
        }
}

void OpenTranslation::Impl::ReviewAll() {
    // The entries in parts, a thread each, where the rules hold no matcher of the user's that threads would share:
    // checking a million texts is most of what opening costs beside the carry. Each entry is read once: its findings
    // counted as if the translation held Japanese letters, and how it counts toward that answer.
    const std::size_t n = number.size();
    const std::size_t parts = rules.HasUserPatterns() ? 1 : strio::PartsFor(n, kEntriesPerThread, kMaxThreads);
    findings.assign(n, 0);
    japanese.assign(n, false);
    std::vector<std::size_t> withIn(parts, 0), withoutIn(parts, 0), sums(parts, 0);
    // Parts a multiple of 64 entries long, so that no two threads write one word of `japanese`.
    const std::size_t words = (n + 63) / 64;
    strio::InParts(parts, words, [&](std::size_t part, std::size_t begin, std::size_t end) {
        const std::size_t last = std::min(end * 64, n);
        for (std::size_t e = begin * 64; e < last; ++e) {
            // The carried texts lie in the old translation's order, not the table's: each is asked for ahead of
            // its reading, its place first and then its bytes, which saves a wait on memory for most entries.
            if (e + 2 * kAhead < last && text[e + 2 * kAhead] != kNone)
                table::PrefetchAddress(translation.EntryAddress(text[e + 2 * kAhead]));
            if (e + kAhead < last && text[e + kAhead] != kNone)
                table::PrefetchAddress(translation[text[e + kAhead]].Text.data());
            const std::string_view source = rows.at(position[e]).Text;
            const std::string_view written = Written(e).Text;
            const JapaneseUse use = JapaneseUseOf(source, written);
            withIn[part] += use == JapaneseUse::With;
            withoutIn[part] += use == JapaneseUse::Without;
            japanese[e] = use == JapaneseUse::With;
            findings[e] = Capped(CountEntryFindings(source, written, false, rules));
            sums[part] += findings[e];
        }
    });
    with = std::accumulate(withIn.begin(), withIn.end(), std::size_t{0});
    without = std::accumulate(withoutIn.begin(), withoutIn.end(), std::size_t{0});
    entryFindings = std::accumulate(sums.begin(), sums.end(), std::size_t{0});
    withoutJapanese = false;
    Settle();
    twoWays = 0;
    for (std::uint32_t g = 0; g < groups.size(); ++g)
        Rescan(g);
}

const table::Row& OpenTranslation::Impl::RowOf(std::size_t entry) const {
    if (position[entry] >= rows.size() || rows.at(position[entry]).Number != number[entry])
        Relocate(); // the table was sorted
    return rows.at(position[entry]);
}

void OpenTranslation::Impl::Relocate() const {
    for (std::uint32_t pos = 0; pos < rows.size(); ++pos)
        if (const std::uint32_t n = rows.at(pos).Number; n < entryOf.size() && entryOf[n] != kNone)
            position[entryOf[n]] = pos;
}

std::string_view OpenTranslation::Impl::Text(std::size_t entry) const noexcept {
    const std::uint32_t t = text[entry];
    if (t == kNone)
        return {};
    if (t & kEdited)
        return edited[t & ~kEdited];
    return translation[t].Text;
}

strio::StrEntryView OpenTranslation::Impl::Written(std::size_t entry) const {
    const table::Row& row = RowOf(entry);
    return {row.Id, state[entry] == TranslationState::Done ? Text(entry) : row.Text};
}

std::uint8_t OpenTranslation::Impl::CountFindings(std::size_t entry) const {
    return Capped(CountEntryFindings(RowOf(entry).Text, Written(entry).Text, withoutJapanese, rules));
}

void OpenTranslation::Impl::Findings(std::size_t entry, std::vector<ReviewFinding>& out) const {
    const table::Row& row = RowOf(entry);
    CheckEntry(row.Id, row.Text, Written(entry).Text, withoutJapanese, rules, number[entry], out);
}

ReviewFinding OpenTranslation::Impl::TwoWays(std::uint32_t group) const {
    // The first entry of each translation, in the carry's order.
    std::vector<std::string_view> ways;
    std::vector<long long> lines;
    for (std::uint32_t i = groupStart[group]; i < groupStart[group + 1]; ++i) {
        const std::uint32_t e = groupEntries[i];
        const std::string_view written = Written(e).Text;
        if (!Suggests(RowOf(e).Text, written) || std::find(ways.begin(), ways.end(), written) != ways.end())
            continue;
        ways.push_back(written);
        lines.push_back(number[e]);
    }
    const std::uint32_t first = groups[group].First;
    const table::Row& row = RowOf(first);
    return TwoWaysFinding(row.Id, row.Text, Written(first).Text, lines);
}

void OpenTranslation::Impl::Rescan(std::uint32_t group) {
    Group& g = groups[group];
    const bool before = g.Differ > 0;
    g = Group();
    std::string_view firstText;
    for (std::uint32_t i = groupStart[group]; i < groupStart[group + 1]; ++i) {
        const std::uint32_t e = groupEntries[i];
        const std::string_view written = Written(e).Text;
        if (!Suggests(RowOf(e).Text, written))
            continue;
        if (g.First == kNone) {
            g.First = e;
            firstText = written;
        } else if (written != firstText) {
            ++g.Differ;
        }
    }
    SetTwoWays(before, g.Differ > 0);
}

void OpenTranslation::Impl::Set(std::uint32_t entry, std::uint32_t newText, TranslationState newState) {
    const std::string_view source = RowOf(entry).Text;
    const std::string_view before = Written(entry).Text; // stays valid: the side store never moves a text
    const JapaneseUse useBefore = JapaneseUseOf(source, before);
    const bool suggestedBefore = Suggests(source, before);

    auto count = [this](TranslationState s) -> std::int64_t& {
        return s == TranslationState::Done ? counts.Done : s == TranslationState::Todo ? counts.Todo : counts.Check;
    };
    --count(state[entry]);
    ++count(newState);
    text[entry] = newText;
    state[entry] = newState;
    const std::string_view after = Written(entry).Text;

    const JapaneseUse useAfter = JapaneseUseOf(source, after);
    with = with - (useBefore == JapaneseUse::With) + (useAfter == JapaneseUse::With);
    japanese[entry] = useAfter == JapaneseUse::With;
    without = without - (useBefore == JapaneseUse::Without) + (useAfter == JapaneseUse::Without);

    if (const std::uint32_t group = groupOf[entry]; group != kNone) {
        Group& g = groups[group];
        const bool suggests = Suggests(source, after);
        if (g.First == entry || (suggests && (g.First == kNone || entry < g.First))) {
            Rescan(group); // the text the others are compared with changed
        } else if (g.First != kNone) {
            const std::string_view first = Written(g.First).Text;
            const bool wasTwo = g.Differ > 0;
            g.Differ = g.Differ - (suggestedBefore && before != first) + (suggests && after != first);
            SetTwoWays(wasTwo, g.Differ > 0);
        }
    }
    entryFindings -= findings[entry];
    findings[entry] = CountFindings(entry);
    entryFindings += findings[entry];
}

void OpenTranslation::Impl::Settle() {
    if (WrittenWithoutJapanese(with, without) == withoutJapanese)
        return;
    // Only a text with Japanese letters can have them left (訳し残し); near the answer's turn they are one in fifty
    // of the texts, counted again in parts as at the opening.
    withoutJapanese = !withoutJapanese;
    std::vector<std::uint32_t> affected;
    for (std::uint32_t e = 0; e < number.size(); ++e)
        if (japanese[e])
            affected.push_back(e);
    const std::size_t parts =
        rules.HasUserPatterns() ? 1 : strio::PartsFor(affected.size(), kEntriesPerThread / 8, kMaxThreads);
    if (parts > 1)
        Relocate(); // the threads read the rows' places and must not find them out of date
    std::vector<std::int64_t> change(parts, 0);
    strio::InParts(parts, affected.size(), [&](std::size_t part, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const std::uint8_t count = CountFindings(affected[i]);
            change[part] += static_cast<std::int64_t>(count) - findings[affected[i]];
            findings[affected[i]] = count;
        }
    });
    entryFindings = static_cast<std::size_t>(static_cast<std::int64_t>(entryFindings) +
                                             std::accumulate(change.begin(), change.end(), std::int64_t{0}));
}

std::vector<std::uint32_t> OpenTranslation::Impl::Apply(const std::vector<Change>& step, bool forward) {
    std::vector<std::uint32_t> changed;
    changed.reserve(step.size());
    if (forward) {
        for (const Change& c : step) {
            Set(c.Entry, c.After, c.StateAfter);
            changed.push_back(c.Entry);
        }
    } else {
        for (auto c = step.rbegin(); c != step.rend(); ++c) {
            Set(c->Entry, c->Before, c->StateBefore);
            changed.push_back(c->Entry);
        }
    }
    Settle();
    return changed;
}

OpenTranslation::OpenTranslation(const table::ComparisonTable& rows, strio::PackedStrList original,
                                 strio::PackedStrList translation, table::MergeProgress* progress, TokenRules rules)
    : impl_(std::make_unique<Impl>(rows, std::move(original), std::move(translation), std::move(rules))) {
    impl_->Open(progress);
}

OpenTranslation::~OpenTranslation() = default;

const CarryCounts& OpenTranslation::Carried() const noexcept {
    return impl_->carried;
}

bool OpenTranslation::IsNewVersion() const noexcept {
    return impl_->newVersion;
}

std::size_t OpenTranslation::size() const noexcept {
    return impl_->number.size();
}

std::uint32_t OpenTranslation::EntryOfRow(std::uint32_t number) const noexcept {
    return number < impl_->entryOf.size() ? impl_->entryOf[number] : kNone;
}

std::uint32_t OpenTranslation::RowNumber(std::size_t entry) const noexcept {
    return impl_->number[entry];
}

TranslationState OpenTranslation::State(std::size_t entry) const noexcept {
    return impl_->state[entry];
}

std::string_view OpenTranslation::Text(std::size_t entry) const noexcept {
    return impl_->Text(entry);
}

strio::StrEntryView OpenTranslation::Written(std::size_t entry) const noexcept {
    return impl_->Written(entry);
}

TranslationCounts OpenTranslation::Counts() const noexcept {
    return impl_->counts;
}

Suggestion OpenTranslation::SuggestionOf(std::size_t entry) const {
    if (!IsToDo(entry))
        return {};
    const auto e = static_cast<std::uint32_t>(entry);
    if (const auto known = impl_->suggested.find(e); known != impl_->suggested.end())
        return known->second;
    if (!impl_->memory)
        impl_->memory = impl_->building.get();
    const table::Row& row = impl_->RowOf(entry);
    const Suggestion s = impl_->memory->Memory().Suggest(row.Text, impl_->asker, row.Prev);
    impl_->suggested.emplace(e, s);
    return s;
}

std::string_view OpenTranslation::SuggestedText(std::size_t entry) const {
    const Suggestion s = SuggestionOf(entry);
    return s.Translation == Suggestion::kNone ? std::string_view() : impl_->translation[s.Translation].Text;
}

void OpenTranslation::Edit(std::size_t entry, std::string text) {
    std::vector<std::pair<std::uint32_t, std::string>> edits;
    edits.emplace_back(static_cast<std::uint32_t>(entry), std::move(text));
    Edit(std::move(edits));
}

void OpenTranslation::Edit(std::vector<std::pair<std::uint32_t, std::string>> edits) {
    Impl& m = *impl_;
    for (const auto& [entry, text] : edits)
        if (entry >= m.number.size())
            throw std::out_of_range("no such entry in the open translation");
    if (edits.empty())
        return;
    std::vector<Impl::Change> step;
    step.reserve(edits.size());
    for (auto& [entry, text] : edits) {
        // An emptied 訳文 is no translation, as an empty msgstr is none: the row is to translate again; unless its
        // original is empty too, which the empty text translates.
        if (text.empty() && !m.RowOf(entry).Text.empty()) {
            step.push_back({entry, kNone, kNone, TranslationState::None, TranslationState::Todo});
            continue;
        }
        const auto placed = static_cast<std::uint32_t>(m.edited.size()) | kEdited;
        m.edited.push_back(std::move(text));
        step.push_back({entry, kNone, placed, TranslationState::None, TranslationState::Done});
    }
    // Each change's former text and state as they stand when it is made: a column may name an entry twice.
    for (Impl::Change& c : step) {
        c.Before = m.text[c.Entry];
        c.StateBefore = m.state[c.Entry];
        m.Set(c.Entry, c.After, c.StateAfter);
    }
    m.Settle();
    m.steps.resize(m.done);
    if (m.saved && *m.saved > m.done)
        m.saved.reset();
    m.steps.push_back(std::move(step));
    ++m.done;
}

bool OpenTranslation::TakeSuggestion(std::size_t entry) {
    if (SuggestionOf(entry).Kind == SuggestionKind::None)
        return false;
    Edit(entry, std::string(SuggestedText(entry)));
    return true;
}

bool OpenTranslation::CanUndo() const noexcept {
    return impl_->done > 0;
}

bool OpenTranslation::CanRedo() const noexcept {
    return impl_->done < impl_->steps.size();
}

std::vector<std::uint32_t> OpenTranslation::Undo() {
    if (!CanUndo())
        return {};
    return impl_->Apply(impl_->steps[--impl_->done], false);
}

std::vector<std::uint32_t> OpenTranslation::Redo() {
    if (!CanRedo())
        return {};
    return impl_->Apply(impl_->steps[impl_->done++], true);
}

bool OpenTranslation::Modified() const noexcept {
    return !impl_->saved || *impl_->saved != impl_->done;
}

std::vector<ReviewFinding> OpenTranslation::Findings(std::size_t entry) const {
    std::vector<ReviewFinding> out;
    if (impl_->findings[entry] > 0)
        impl_->Findings(entry, out);
    if (const std::uint32_t g = impl_->groupOf[entry];
        g != kNone && impl_->groups[g].First == entry && impl_->groups[g].Differ > 0)
        out.push_back(impl_->TwoWays(g));
    return out;
}

std::size_t OpenTranslation::FindingCountOf(std::size_t entry) const noexcept {
    const std::uint32_t g = impl_->groupOf[entry];
    return impl_->findings[entry] +
           (g != kNone && impl_->groups[g].First == entry && impl_->groups[g].Differ > 0 ? 1 : 0);
}

std::vector<ReviewFinding> OpenTranslation::AllFindings() const {
    const Impl& m = *impl_;
    std::vector<ReviewFinding> out;
    out.reserve(FindingCount());
    for (std::size_t e = 0; e < m.number.size(); ++e)
        if (m.findings[e] > 0)
            m.Findings(e, out);
    // 訳の揺れ after the others, in the order of their first entries.
    std::vector<std::uint32_t> twoWays;
    for (std::uint32_t g = 0; g < m.groups.size(); ++g)
        if (m.groups[g].Differ > 0)
            twoWays.push_back(g);
    std::sort(twoWays.begin(), twoWays.end(),
              [&m](std::uint32_t a, std::uint32_t b) { return m.groups[a].First < m.groups[b].First; });
    for (std::uint32_t g : twoWays)
        out.push_back(m.TwoWays(g));
    return out;
}

std::size_t OpenTranslation::MemoryBytes() const noexcept {
    const Impl& m = *impl_;
    auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
    std::size_t edited = m.edited.size() * sizeof(std::string);
    for (const std::string& text : m.edited)
        edited += text.capacity() > 15 ? text.capacity() + 1 : 0;
    std::size_t steps = 0;
    for (const auto& step : m.steps)
        steps += sizeof(step) + bytes(step);
    return bytes(m.number) + bytes(m.position) + bytes(m.text) + bytes(m.state) + bytes(m.findings) +
           m.japanese.capacity() / 8 + bytes(m.entryOf) + bytes(m.groupOf) + bytes(m.groupStart) +
           bytes(m.groupEntries) + bytes(m.groups) + edited + steps;
}

std::size_t OpenTranslation::FindingCount() const noexcept {
    return impl_->entryFindings + impl_->twoWays;
}

void OpenTranslation::Save(const std::string& path) {
    strio::SaveStrFile(path, size(), [this](std::size_t i) { return impl_->Written(i); });
    impl_->saved = impl_->done;
}

OpenTranslation::Version OpenTranslation::ForNextVersion() const {
    Version version;
    version.Original.reserve(size());
    version.Translation.reserve(size());
    for (std::size_t e = 0; e < size(); ++e) {
        const table::Row& row = impl_->RowOf(e);
        version.Original.push_back(row.Id, row.Text);
        version.Translation.push_back(row.Id, impl_->Written(e).Text);
    }
    return version;
}

} // namespace translation
