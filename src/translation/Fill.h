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
    std::int64_t AlreadyFilled = 0;    // records whose entry held their 訳文 already, from an earlier sitting
    // The token and space findings of the filled texts against the texts they replace, with the CSV's lines.
    std::vector<ReviewFinding> Findings;
    std::optional<FillRefusal> Refusal; // set when the CSV cannot be taken

    // Entry i of the new translation, valid as long as the translation and this are, and unchanged.
    strio::StrEntryView Entry(std::size_t i) const noexcept;
    // Sets the refusal and takes back every text filled in: nothing is written.
    void Refuse(long long line, std::string message);
};

// Takes each record of the CSV `csv` (its bytes, encoding found by DetectCsvEncoding) whose 訳文 is not empty into
// the entry of `translation` it goes with: the next entry of its 識別 (IDs matched as the merge matches them) that
// still holds the record's 現テキスト, or its 候補 where its 一致 is 完全 (the suggestion the carry wrote in), or
// the 訳文 already (filled at an earlier sitting: passed over, counted in AlreadyFilled); records of one ID take
// such entries in turn, in file order (without a 現テキスト column, the entries of the ID in turn). A record with
// an empty 訳文 takes its entry all the same, so that the records after it find theirs. So a list can be filled in
// several sittings, and filling it twice changes nothing. Columns are found by their header names, in any order;
// others are passed over. Refused: a missing 識別 or 訳文 column, a record with a 訳文 and without an entry to go
// with, a line break or another control character that an STR file cannot keep in a 訳文, a character that
// Shift_JIS cannot hold, a quotation mark never closed.
FilledTranslation FillTranslation(std::string_view csv, const strio::StrList& translation,
                                  const TokenRules& rules = TokenRules());

// "書込：N 反映：K 反映済：J", UTF-8.
std::string FillText(const FilledTranslation& filled);

} // namespace translation
