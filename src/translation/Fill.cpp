#include "Fill.h"

#include "FilledText.h"
#include "LocaleKey.h"
#include "NameIndex.h"
#include "Occurrences.h"
#include "TranslationPairs.h"

#include <unordered_map>
#include <utility>

namespace translation {

namespace {

constexpr std::uint32_t kNone = FilledTranslation::kNone;

bool HasText(const exchange::ReturnedUnit& unit) {
    return !unit.Target.empty() || !unit.Unheld.empty();
}

// Whether an entry's text is one the unit was made against: its source text still, the exact suggestion the carry
// wrote in its place, or the unit's own translation, taken at an earlier sitting.
bool OpenTo(const exchange::ReturnedUnit& unit, std::string_view text) {
    return (unit.Source && text == *unit.Source) || (!unit.ExactSuggestion.empty() && text == unit.ExactSuggestion) ||
           (!unit.Target.empty() && text == unit.Target);
}

// Where a unit goes: the translation's entry and the original's, or why it has none.
struct Place {
    std::uint32_t Entry = kNone;    // in the translation
    std::uint32_t Original = kNone; // in the original, where one was given
    std::string Problem;            // UTF-8, where Entry is kNone
    // The unit could go with several entries, but each holds its translation already: whichever it is, nothing
    // changes.
    bool Unchanged = false;
};

// Whether every one of the entries holds the unit's translation already.
template <typename Entries>
bool AllHold(const exchange::ReturnedUnit& unit, const Entries& entries, const strio::StrList& translation) {
    for (const std::uint32_t t : entries)
        if (t == kNone || unit.Target.empty() || translation[t].Text != unit.Target)
            return false;
    return true;
}

// How an entry of the translation may have come to hold its text, as a list's record sees it.
enum class Reason : std::uint8_t {
    None,      // it holds something else: not the record's entry, unless carried
    Source,    // it still holds the record's source text: listed, untouched
    Filled,    // it holds the record's 訳文: filled at an earlier sitting
    Suggested, // it holds the record's exact suggestion, which the carry wrote in
};

Reason ReasonOf(const exchange::ReturnedUnit& unit, std::string_view text) {
    if (unit.Source && text == *unit.Source)
        return Reason::Source;
    if (!unit.Target.empty() && text == unit.Target)
        return Reason::Filled;
    if (!unit.ExactSuggestion.empty() && text == unit.ExactSuggestion)
        return Reason::Suggested;
    return Reason::None;
}

// The records of a list with one ID and source text, where the list holds fewer of them than the original holds
// entries (the others carried): which entry is whose. The records go, in order, with some of the entries in order,
// each with one that it may have been made for (ReasonOf), and every entry left out must be carried, so never one
// that still holds the source text. Of those ways, the ones that take fewest entries as holding the suggestion (an
// entry filled by a record explains it better than a carried one that happens to hold the suggestion); where they
// do not all give the same texts, the records cannot be told apart and are refused.
class ListedGroup {
public:
    ListedGroup(const std::vector<const exchange::ReturnedUnit*>& records, const std::vector<std::uint32_t>& entries,
                const strio::StrList& translation)
        : records_(records), entries_(entries), translation_(translation), way_(records.size()) {
        Search(0, 0, 0);
    }

    // The translation's entry of each record, or empty where they cannot be told.
    const std::vector<std::uint32_t>& EntryOf() const noexcept { return best_; }
    bool Decided() const noexcept { return !ambiguous_ && !best_.empty(); }

private:
    static constexpr std::size_t kMostSteps = 1 << 16;

    bool HoldsSource(std::size_t j) const {
        const std::uint32_t t = entries_[j];
        const std::optional<std::string>& source = records_.front()->Source;
        return t != kNone && source && translation_[t].Text == *source;
    }

    void Search(std::size_t j, std::size_t i, std::size_t suggested) {
        if (++steps_ > kMostSteps) {
            ambiguous_ = true;
            return;
        }
        if (i == records_.size()) {
            for (std::size_t rest = j; rest < entries_.size(); ++rest)
                if (HoldsSource(rest))
                    return;
            Found(suggested);
            return;
        }
        if (entries_.size() - j < records_.size() - i)
            return;
        if (const std::uint32_t t = entries_[j]; t != kNone) {
            const Reason reason = ReasonOf(*records_[i], translation_[t].Text);
            if (reason != Reason::None) {
                way_[i] = t;
                Search(j + 1, i + 1, suggested + (reason == Reason::Suggested));
            }
        }
        if (!HoldsSource(j))
            Search(j + 1, i, suggested);
    }

    // The texts the entries would hold after this way.
    std::vector<std::string_view> Outcome(const std::vector<std::uint32_t>& way) const {
        std::vector<std::string_view> texts;
        for (const std::uint32_t t : entries_)
            texts.push_back(t == kNone ? std::string_view() : std::string_view(translation_[t].Text));
        for (std::size_t i = 0; i < way.size(); ++i)
            if (!records_[i]->Target.empty())
                for (std::size_t j = 0; j < entries_.size(); ++j)
                    if (entries_[j] == way[i])
                        texts[j] = records_[i]->Target;
        return texts;
    }

    void Found(std::size_t suggested) {
        if (best_.empty() || suggested < fewest_) {
            best_ = way_;
            fewest_ = suggested;
            ambiguous_ = false;
        } else if (suggested == fewest_ && !ambiguous_ && Outcome(way_) != Outcome(best_)) {
            ambiguous_ = true;
        }
    }

    const std::vector<const exchange::ReturnedUnit*>& records_;
    const std::vector<std::uint32_t>& entries_; // the translation's entries, in the original's order; kNone: none
    const strio::StrList& translation_;
    std::vector<std::uint32_t> way_;
    std::vector<std::uint32_t> best_;
    std::size_t fewest_ = 0;
    std::size_t steps_ = 0;
    bool ambiguous_ = false;
};

class WayBack {
public:
    WayBack(const exchange::ReturnedUnits& units, const strio::StrList* original, const strio::StrList& translation)
        : units_(units), original_(original), translation_(translation), ids_(original ? *original : translation) {
        if (original_)
            pairs_ = PairTranslation(*original_, translation_, ids_);
        CountListed();
    }

    Place Of(std::size_t k, const exchange::ReturnedUnit& unit) {
        key_.clear();
        table::AppendFoldKey(unit.Id, key_);
        const std::uint32_t first = unit.Foreign ? kNone : ids_.First(key_, table::NameIndex::Hash(key_));
        return original_ ? InOriginal(k, unit, first) : InTranslation(unit, first);
    }

private:
    // The k-th unit of an ID and text goes with the k-th entry of the original with that ID and text.
    Place InOriginal(std::size_t k, const exchange::ReturnedUnit& unit, std::uint32_t first) {
        const std::string at = unit.Source ? "のこのテキストの項目" : "の項目";
        std::uint32_t original = kNone;
        if (unit.Occurrence > 0) {
            // The unit names its occurrence: the entry of its ID and text that has it.
            const std::vector<std::uint32_t>& occurrence = Occurrence();
            for (std::uint32_t o = first; o != kNone && original == kNone; o = ids_.Next(o))
                if (occurrence[o] == unit.Occurrence && unit.Source && (*original_)[o].Text == *unit.Source)
                    original = o;
        } else {
            // A record of a list: the list names no place, its records take the entries in turn. A list of fewer
            // records than entries leaves out those carried.
            same_.clear();
            for (std::uint32_t o = first; o != kNone; o = ids_.Next(o))
                if (!unit.Source || (*original_)[o].Text == *unit.Source)
                    same_.push_back(o);
            const auto [rank, group] = listed_[k];
            if (groups_[group].size() < same_.size() && same_.size() > 1) {
                Place place;
                place.Entry = ListedEntry(k, group);
                if (place.Entry == kNone)
                    place.Problem = "識別「" + unit.ShownId +
                                    "」のどの項目の訳か決められません — 同じテキストの項目が原文に " +
                                    std::to_string(same_.size()) + " 件あります（PO か XLIFF の一覧なら決められます）";
                else
                    place.Original = pairs_.OfTranslation[place.Entry];
                return place;
            }
            if (rank > same_.size() && !same_.empty())
                return Refused(unit, at + "は前の単位が取り込み済みです");
            if (rank <= same_.size())
                original = same_[rank - 1];
        }
        if (original == kNone)
            return Refused(unit, at + "が原文にありません");
        Place place;
        place.Original = original;
        place.Entry = pairs_.OfOriginal[original];
        if (place.Entry == kNone)
            place.Problem = "識別「" + unit.ShownId + "」" + at + "が翻訳にありません";
        return place;
    }

    static Place Refused(const exchange::ReturnedUnit& unit, const std::string& what) {
        Place place;
        place.Problem = "識別「" + unit.ShownId + "」" + what;
        return place;
    }

    // The occurrence of each of the original's entries, counted when a unit first names one (a list names none).
    const std::vector<std::uint32_t>& Occurrence() {
        if (occurrence_.empty() && !original_->empty()) {
            // The entries whose ID has others: found along the index's chains, without a look-up.
            std::vector<bool> isShared(original_->size(), false);
            for (std::uint32_t o = 0; o < original_->size(); ++o)
                if (const std::uint32_t next = ids_.Next(o); next != kNone)
                    isShared[o] = isShared[next] = true;
            std::vector<std::uint32_t> shared;
            for (std::uint32_t o = 0; o < original_->size(); ++o)
                if (isShared[o])
                    shared.push_back(o);
            occurrence_ = CountOccurrences(original_->size(), shared, [this](std::size_t o) {
                return strio::StrEntryView{(*original_)[o].Id, (*original_)[o].Text};
            });
        }
        return occurrence_;
    }

    // The entry of record k among the original's entries of its ID and text (same_), deciding its group once.
    std::uint32_t ListedEntry(std::size_t k, std::uint32_t group) {
        if (decided_[group].empty()) {
            std::vector<const exchange::ReturnedUnit*> records;
            for (const std::size_t member : groups_[group])
                records.push_back(&units_.Units[member]);
            std::vector<std::uint32_t> entries;
            for (const std::uint32_t o : same_)
                entries.push_back(pairs_.OfOriginal[o]);
            const ListedGroup listed(records, entries, translation_);
            decided_[group] = listed.Decided() ? listed.EntryOf() : std::vector<std::uint32_t>(records.size(), kNone);
        }
        return decided_[group][listed_[k].first - 1];
    }

    // Without the original only the translation tells: the one entry of the ID made for the unit.
    Place InTranslation(const exchange::ReturnedUnit& unit, std::uint32_t first) {
        Place place;
        if (first == kNone) {
            place.Problem = "識別「" + unit.ShownId + "」が翻訳にありません";
            return place;
        }
        open_.clear();
        for (std::uint32_t t = first; t != kNone; t = ids_.Next(t))
            if (!unit.Source || OpenTo(unit, translation_[t].Text))
                open_.push_back(t);
        if (open_.size() == 1) {
            place.Entry = open_[0];
        } else {
            place.Unchanged = open_.size() > 1 && AllHold(unit, open_, translation_);
            place.Problem = "どの項目の訳か決められません — --original で原文を指定してください";
        }
        return place;
    }

    // For each unit that names no place, its rank among the units of its ID and text and their group.
    void CountListed() {
        listed_.assign(units_.Units.size(), {0, 0});
        if (!original_)
            return;
        std::unordered_map<std::string, std::uint32_t> groupOf;
        std::string key;
        for (std::size_t k = 0; k < units_.Units.size(); ++k) {
            const exchange::ReturnedUnit& unit = units_.Units[k];
            if (unit.Occurrence != 0)
                continue;
            key.clear();
            table::AppendFoldKey(unit.Id, key);
            key += unit.Source ? '\1' : '\2';
            key += unit.Source.value_or(std::string());
            const auto [at, added] = groupOf.try_emplace(key, static_cast<std::uint32_t>(groups_.size()));
            if (added)
                groups_.emplace_back();
            groups_[at->second].push_back(k);
            listed_[k] = {static_cast<std::uint32_t>(groups_[at->second].size()), at->second};
        }
        decided_.resize(groups_.size());
    }

    const exchange::ReturnedUnits& units_;
    const strio::StrList* original_;
    const strio::StrList& translation_;
    const table::NameIndex ids_; // of the original, or of the translation without one
    TranslationPairs pairs_;
    std::vector<std::uint32_t> occurrence_;                       // of each of the original's entries
    std::vector<std::pair<std::uint32_t, std::uint32_t>> listed_; // rank from 1, group
    std::vector<std::vector<std::size_t>> groups_;                // the units of each ID and text, in file order
    std::vector<std::vector<std::uint32_t>> decided_;             // of a group of fewer units than entries
    std::vector<std::uint32_t> same_;                             // the original's entries of the unit's ID and text
    std::vector<std::uint32_t> open_; // the translation's entries the unit may have been made for
    std::string key_;
};

} // namespace

FilledTranslation FillTranslation(const exchange::ReturnedUnits& units, const strio::StrList* original,
                                  const strio::StrList& translation, bool useFuzzy, const TokenRules& rules) {
    FilledTranslation filled;
    filled.Translation = &translation;
    filled.Written = static_cast<std::int64_t>(translation.size());
    filled.TextOf.assign(translation.size(), kNone);
    auto refuse = [&filled](long long line, std::string message) {
        filled.Refuse(line, std::move(message));
        return std::move(filled);
    };
    if (units.Refusal)
        return refuse(units.Refusal->Line, units.Refusal->Message);

    WayBack wayBack(units, original, translation);
    std::vector<bool> claimed(translation.size(), false);
    for (std::size_t k = 0; k < units.Units.size(); ++k) {
        const exchange::ReturnedUnit& unit = units.Units[k];
        if (!HasText(unit))
            continue; // nothing to bring back
        const Place place = wayBack.Of(k, unit);
        if (place.Unchanged && (unit.Done || useFuzzy)) {
            ++filled.AlreadyFilled;
            continue;
        }
        if (place.Entry == kNone)
            return refuse(unit.Line, place.Problem);
        if (claimed[place.Entry])
            return refuse(unit.Line, "識別「" + unit.ShownId + "」のこの項目は前の単位が取り込み済みです");
        claimed[place.Entry] = true;
        const std::string& now = translation[place.Entry].Text;
        if (!unit.Done && !useFuzzy) {
            if (unit.Target != now)
                ++filled.Unconfirmed;
            continue;
        }
        if (!unit.Unheld.empty())
            return refuse(unit.Line,
                          "識別「" + unit.ShownId + "」の訳文に Shift_JIS にない文字「" + unit.Unheld + "」があります");
        if (unit.Target.find_first_of("\r\n") != std::string::npos)
            return refuse(unit.Line, "識別「" + unit.ShownId + "」の訳文に改行があります");
        if (!StrKeeps(unit.Target))
            return refuse(unit.Line, "識別「" + unit.ShownId + "」の訳文に STR ファイルに書けない制御文字（" +
                                         UnkeptControl(unit.Target) + "）があります");
        if (now == unit.Target) {
            ++filled.AlreadyFilled;
            continue;
        }
        filled.TextOf[place.Entry] = static_cast<std::uint32_t>(filled.Texts.size());
        filled.Texts.push_back(unit.Target);
        ++filled.Filled;
        const std::string_view source = original      ? std::string_view((*original)[place.Original].Text)
                                        : unit.Source ? std::string_view(*unit.Source)
                                                      : std::string_view(now);
        CheckTexts(source, unit.Target, rules, unit.Line, translation[place.Entry].Id, filled.Findings);
    }
    return filled;
}

void FilledTranslation::Refuse(long long line, std::string message) {
    Refusal = FillRefusal{line, std::move(message)};
    TextOf.assign(TextOf.size(), kNone);
    Texts.clear();
    Findings.clear();
    Filled = 0;
    AlreadyFilled = 0;
    Unconfirmed = 0;
}

strio::StrEntryView FilledTranslation::Entry(std::size_t i) const noexcept {
    const strio::StrEntry& entry = (*Translation)[i];
    return {entry.Id, TextOf[i] == kNone ? std::string_view(entry.Text) : std::string_view(Texts[TextOf[i]])};
}

std::string FillText(const FilledTranslation& filled) {
    return "書込：" + std::to_string(filled.Written) + " 反映：" + std::to_string(filled.Filled) + " 反映済：" +
           std::to_string(filled.AlreadyFilled) + " 未確定：" + std::to_string(filled.Unconfirmed);
}

std::string UnconfirmedNote(const FilledTranslation& filled) {
    if (filled.Unconfirmed == 0)
        return {};
    return "未確定の訳 " + std::to_string(filled.Unconfirmed) + " 件は取り込んでいません（--use-fuzzy で取り込めます）";
}

} // namespace translation
