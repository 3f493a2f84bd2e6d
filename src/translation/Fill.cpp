#include "Fill.h"

#include "FilledText.h"
#include "LocaleKey.h"
#include "NameIndex.h"
#include "TranslationPairs.h"

#include <unordered_map>
#include <utility>

namespace translation {

namespace {

constexpr std::uint32_t kNone = FilledTranslation::kNone;

bool HasText(const ReturnedUnit& unit) {
    return !unit.Target.empty() || !unit.Unheld.empty();
}

// Whether an entry's text is one the unit was made against: its source text still, the exact suggestion the carry
// wrote in its place, or the unit's own translation, taken at an earlier sitting.
bool OpenTo(const ReturnedUnit& unit, std::string_view text) {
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
bool AllHold(const ReturnedUnit& unit, const Entries& entries, const strio::StrList& translation) {
    for (const std::uint32_t t : entries)
        if (t == kNone || unit.Target.empty() || translation[t].Text != unit.Target)
            return false;
    return true;
}

class WayBack {
public:
    WayBack(const ReturnedUnits& units, const strio::StrList* original, const strio::StrList& translation)
        : original_(original), translation_(translation), ids_(original ? *original : translation) {
        if (original_)
            pairs_ = PairTranslation(*original_, translation_, ids_);
        CountListed(units);
    }

    Place Of(std::size_t k, const ReturnedUnit& unit) {
        key_.clear();
        table::AppendFoldKey(unit.Id, key_);
        const std::uint32_t first = unit.Foreign ? kNone : ids_.First(key_, table::NameIndex::Hash(key_));
        return original_ ? InOriginal(k, unit, first) : InTranslation(unit, first);
    }

private:
    // The k-th unit of an ID and text goes with the k-th entry of the original with that ID and text.
    Place InOriginal(std::size_t k, const ReturnedUnit& unit, std::uint32_t first) {
        Place place;
        const std::string at = unit.Source ? "のこのテキストの項目" : "の項目";
        same_.clear();
        for (std::uint32_t o = first; o != kNone; o = ids_.Next(o))
            if (!unit.Source || (*original_)[o].Text == *unit.Source)
                same_.push_back(o);
        std::uint32_t nth = unit.Occurrence;
        if (nth == 0) {
            // A record of a list: the list names no place, its records take the entries in turn. A list of fewer
            // records than entries leaves out some of them (those carried), and the record goes with the one
            // entry whose translation it was made against.
            const auto [rank, count] = listed_[k];
            nth = rank;
            if (count < same_.size() && same_.size() > 1) {
                open_.clear();
                for (std::uint32_t j = 0; j < same_.size(); ++j)
                    if (const std::uint32_t t = pairs_.OfOriginal[same_[j]];
                        t != kNone && OpenTo(unit, translation_[t].Text)) {
                        open_.push_back(t);
                        nth = j + 1;
                    }
                if (open_.size() != 1) {
                    place.Unchanged = open_.size() > 1 && AllHold(unit, open_, translation_);
                    place.Problem = "識別「" + unit.ShownId + "」のどの項目の訳か決められません — 同じテキストの項目が原文に " +
                                    std::to_string(same_.size()) + " 件あります（PO か XLIFF の一覧なら決められます）";
                    return place;
                }
            } else if (nth > same_.size() && !same_.empty()) {
                place.Problem = "識別「" + unit.ShownId + "」" + at + "は前の単位が取り込み済みです";
                return place;
            }
        }
        if (nth == 0 || nth > same_.size()) {
            place.Problem = "識別「" + unit.ShownId + "」" + at + "が原文にありません";
            return place;
        }
        place.Original = same_[nth - 1];
        place.Entry = pairs_.OfOriginal[place.Original];
        if (place.Entry == kNone)
            place.Problem = "識別「" + unit.ShownId + "」" + at + "が翻訳にありません";
        return place;
    }

    // Without the original only the translation tells: the one entry of the ID made for the unit.
    Place InTranslation(const ReturnedUnit& unit, std::uint32_t first) {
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
            place.Problem = "識別「" + unit.ShownId + "」のどの項目の訳か決められません — --original で原文を指定してください";
        }
        return place;
    }

    // For each unit that names no place, its rank among the units of its ID and text and how many they are.
    void CountListed(const ReturnedUnits& units) {
        listed_.assign(units.Units.size(), {0, 0});
        if (!original_)
            return;
        std::unordered_map<std::string, std::pair<std::uint32_t, std::uint32_t>> seen; // key: rank so far, count
        std::string key;
        auto keyOf = [&key](const ReturnedUnit& unit) -> const std::string& {
            key.clear();
            table::AppendFoldKey(unit.Id, key);
            key += unit.Source ? '\1' : '\2';
            key += unit.Source.value_or(std::string());
            return key;
        };
        for (const ReturnedUnit& unit : units.Units)
            if (unit.Occurrence == 0)
                ++seen[keyOf(unit)].second;
        for (std::size_t k = 0; k < units.Units.size(); ++k)
            if (const ReturnedUnit& unit = units.Units[k]; unit.Occurrence == 0) {
                auto& [rank, count] = seen[keyOf(unit)];
                listed_[k] = {++rank, count};
            }
    }

    const strio::StrList* original_;
    const strio::StrList& translation_;
    const table::NameIndex ids_; // of the original, or of the translation without one
    TranslationPairs pairs_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> listed_;
    std::vector<std::uint32_t> same_; // the original's entries of the unit's ID and text
    std::vector<std::uint32_t> open_; // the translation's entries the unit may have been made for
    std::string key_;
};

} // namespace

FilledTranslation FillTranslation(const ReturnedUnits& units, const strio::StrList* original,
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
        const ReturnedUnit& unit = units.Units[k];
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
        const std::string_view source = original ? std::string_view((*original)[place.Original].Text)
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
