#pragma once

#include "ReturnedUnits.h"
#include "Review.h"
#include "uTarvStrIo.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Bringing the texts a translator returns (a to-do list filled in a spreadsheet, a PO or an XLIFF filled in an
// editor) back into the translation, each into the entry it was made for.
namespace translation {

// Why a file cannot be taken: its line and what is wrong (UTF-8). Nothing is written then.
struct FillRefusal {
    long long Line = 0;
    std::string Message;
};

struct FilledTranslation {
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    const strio::StrList* Translation = nullptr;
    std::vector<std::uint32_t> TextOf; // for each entry, its filled text in Texts, or kNone
    std::vector<std::string> Texts;    // code page bytes
    std::int64_t Written = 0;          // entries to write: all of the translation's
    std::int64_t Filled = 0;           // of them, whose text a returned unit changed
    std::int64_t AlreadyFilled = 0;    // units whose entry held their text already, from an earlier sitting
    // Units with a translation that is not final (fuzzy, "needs-..."), not taken, that would change their entry.
    std::int64_t Unconfirmed = 0;
    // The findings of the texts filled in against the original texts they translate, with the file's lines.
    std::vector<ReviewFinding> Findings;
    std::optional<FillRefusal> Refusal; // set when the file cannot be taken

    // Entry i of the new translation, valid as long as the translation and this are, and unchanged.
    strio::StrEntryView Entry(std::size_t i) const noexcept;
    // Sets the refusal and takes back every text filled in: nothing is written.
    void Refuse(long long line, std::string message);
};

// Takes the returned units into the entries of `translation` they were made for, `original` being the original
// the translation was carried onto (its entries paired with the translation's as TranslationPairs.h pairs them):
//  - the k-th unit with an ID (matched as the merge matches IDs) and source text goes with the k-th entry of the
//    original with that ID and text, and so with the translation's entry paired with it. A PO or XLIFF unit names
//    its k (its occurrence). The records of a to-do list go with those entries in turn; where the list holds fewer
//    records than the original holds such entries (the others carried), the records go in order with some of
//    them, each with one that still holds its source text, its 訳文 (an earlier sitting) or its exact suggestion
//    (the carry wrote it in), leaving out no entry that still holds the source text: of those ways, the ones that
//    take fewest entries as holding the suggestion must all give the same texts, or the records are refused.
//  - Without the original (a to-do list only), a record goes with the one entry of its ID in the translation that
//    holds its source text, its exact suggestion or its 訳文; where there is not exactly one, it is refused with
//    "どの項目の訳か決められません — --original で原文を指定してください", never a guess (the same exception).
// Taken: the units with a translation that are done (with `useFuzzy`, all with a translation); the others with a
// text that would change their entry are counted in Unconfirmed. A unit without a translation goes nowhere.
// Refused with the unit's line, nothing taken: a unit with a translation and no entry to go with, or whose entry
// another unit took already; a taken text with a line break or a control character that an STR file cannot keep,
// or with a character that Shift_JIS cannot hold. Findings are made only for the texts that change an entry, so a
// file taken twice says them once.
FilledTranslation FillTranslation(const exchange::ReturnedUnits& units, const strio::StrList* original,
                                  const strio::StrList& translation, bool useFuzzy,
                                  const TokenRules& rules = TokenRules());

// "書込：N 反映：K 反映済：J 未確定：F", UTF-8.
std::string FillText(const FilledTranslation& filled);
// "未確定の訳 F 件は取り込んでいません（--use-fuzzy で取り込めます）" where units were not taken as not final;
// else empty.
std::string UnconfirmedNote(const FilledTranslation& filled);

} // namespace translation
