#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A unit of a bilingual file (PO, XLIFF): an entry as a translation editor shows it. Both writers take their units
// from a UnitSource, so the two files always say the same; texts are UTF-8.
namespace exchange {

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

// What the writers put in a file's header.
struct BilingualHeader {
    std::string OriginalName; // the new original's file name, UTF-8 (strio::native::ShownFileName)
    std::string Language;     // the translation's language tag (--language), or empty
};

// The name and version that the files name as their generator: "velbrook 0.1.0".
std::string GeneratorName();

// Where the writers take their units from: a source hands out the units [begin, end) in order, into a unit whose
// buffers it may reuse, and may be asked for parts of the file side by side on several threads.
class UnitSource {
public:
    virtual ~UnitSource() = default;
    virtual std::size_t size() const noexcept = 0;
    virtual void Make(std::size_t begin, std::size_t end, BilingualUnit& unit,
                      const std::function<void(BilingualUnit&)>& each) const = 0;
};

} // namespace exchange
