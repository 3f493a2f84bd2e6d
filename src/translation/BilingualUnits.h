#pragma once

#include "Carry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A carried translation as the units of a bilingual file (PO, XLIFF): one for each entry written, in the carried
// translation's order, with what a translation editor shows of it. Both writers take their units from here, so
// the two files always say the same; texts are UTF-8.
namespace translation {

enum class UnitState : std::uint8_t {
    Translated,       // carried: the old translation's text
    NeedsReview,      // to translate, with a translation to start from (PO: fuzzy)
    NeedsTranslation, // to translate, nothing to start from
};

struct BilingualUnit {
    std::string Id;
    // Among the units of the same ID (IDs matched as the merge matches them) and source text, this one's place,
    // from 1; the reader pairs the unit with the original's entry at the same place.
    std::uint32_t Occurrence = 1;
    std::string Source; // the new original's text
    std::string Target; // the carried translation, the text to start from, or empty
    UnitState State = UnitState::NeedsTranslation;
    std::string_view RowState;           // "追加", "更新" or "同一"
    std::optional<std::string> Previous; // of an updated row, the text it replaced
    // Of a row to translate: the old translation's text that goes with it (前の翻訳), where there is one.
    std::optional<std::string> PreviousTranslation;
    // Of a row to translate with a suggestion: the suggested text, the original's text it translates and 一致.
    std::optional<std::string> Suggested;
    std::string SuggestedFor;
    std::string Match;
    std::uint8_t MatchPercent = 0; // 100 for an exact one
};

// A PO unit's msgctxt: the ID, and for a unit after the first of the same ID and text, " ‹N›" behind it (N its
// Occurrence). ‹ and › are no characters of Shift_JIS, so no ID read from an STR file ends that way.
std::string UnitContext(std::string_view id, std::uint32_t occurrence);
// The ID and occurrence of a msgctxt; a context without the mark is the first occurrence of its ID.
void SplitUnitContext(std::string_view context, std::string& id, std::uint32_t& occurrence);

// Why a carried translation cannot be written as a bilingual file: an ID or text that is no Shift_JIS. It comes
// from the old translation (a carried text: its entry Translation) or else from the new original (the row's ID,
// text or previous text).
struct ExportRefusal {
    static constexpr std::uint32_t kNone = CarriedEntry::kNone;
    std::uint32_t Translation = kNone; // the old translation's entry, or kNone
    std::string Id;                    // the entry's ID, bytes
    std::string Text;                  // the text that is no Shift_JIS, bytes
};
std::optional<ExportRefusal> CheckBilingualExport(const CarriedTranslation& carried);

// Where the refused text stands, read again from the file it came from (`oldTranslationFile` or the files merged,
// newest last, `mergedFiles`): the file, the line of its entry's ID (0 where it is not found) and the message
// (UTF-8). Throws EInOutError when a file cannot be read.
struct ExportRefusalPlace {
    std::string File;
    long long Line = 0;
    std::string Message;
};
ExportRefusalPlace PlaceOf(const ExportRefusal& refusal, const std::string& oldTranslationFile,
                           const std::vector<std::string>& mergedFiles);

// Hands out the units one by one, in order, from any unit on: each cursor is a place of its own, so that parts of
// the file can be made side by side. `original` is the translation's original that the carry was given (for the
// text a suggestion translates); both it and `carried` must outlive this. Check the carried translation with
// CheckBilingualExport first.
class BilingualUnits {
public:
    BilingualUnits(const CarriedTranslation& carried, const strio::PackedStrList& original);

    struct Cursor {
        std::size_t entry = 0; // the next unit's entry
        std::size_t todo = 0;  // the row of Todo at or after it
    };

    std::size_t size() const noexcept { return carried_.Entries.size(); }
    // The cursor before unit `entry` (from 0).
    Cursor At(std::size_t entry) const noexcept;
    // Fills `unit` with the unit at `at` and moves past it; false after the last.
    bool Next(Cursor& at, BilingualUnit& unit) const;
    bool Next(BilingualUnit& unit) { return Next(own_, unit); }

private:
    static constexpr std::size_t kMarkEvery = 4096; // entries between two cursors kept
    const CarriedTranslation& carried_;
    const strio::PackedStrList& original_;
    Cursor own_;
    std::vector<std::uint32_t> occurrence_; // each unit's Occurrence
    std::vector<std::uint32_t> todoAt_;     // the cursor's todo before entry k * kMarkEvery
};

// What the writers put in a file's header.
struct BilingualHeader {
    std::string OriginalName; // the new original's file name, UTF-8 (strio::native::ShownFileName)
    std::string Language;     // the translation's language tag (--language), or empty
};

// The name and version that the files name as their generator: "velbrook 0.1.0".
std::string GeneratorName();

} // namespace translation
