#pragma once

#include "Review.h"
#include "uTarvStrIo.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Bringing a filled to-do list (the carry's CSV, its 訳文 column filled in a spreadsheet) back into the translation.
namespace translation {

// Why a CSV cannot be taken: its line and what is wrong (UTF-8). Nothing is written then.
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
    std::int64_t Filled = 0;           // of them, with a text of the CSV
    // The token and space findings of the filled texts against the texts they replace, with the CSV's lines.
    std::vector<ReviewFinding> Findings;
    std::optional<FillRefusal> Refusal; // set when the CSV cannot be taken

    // Entry i of the new translation, valid as long as the translation and this are, and unchanged.
    strio::StrEntryView Entry(std::size_t i) const noexcept;
};

// Takes each record of the CSV `csv` (its bytes, encoding found by DetectCsvEncoding) whose 訳文 is not empty into
// the entry of `translation` it goes with: the entry of its 識別 (IDs matched as the merge matches them) whose text
// is still the record's 現テキスト; records of one ID with the same 現テキスト take such entries in turn, in file
// order (without a 現テキスト column, the entries of the ID in turn). Columns are found by their header names, in any
// order; others are passed over. Refused: a missing 識別 or 訳文 column, a record with a 訳文 and without an entry to
// go with, a line break in a 訳文, a character that Shift_JIS cannot hold, a quotation mark never closed.
FilledTranslation FillTranslation(std::string_view csv, const strio::StrList& translation,
                                  const TokenRules& rules = TokenRules());

// "書込：N 反映：K", UTF-8.
std::string FillText(const FilledTranslation& filled);

} // namespace translation
