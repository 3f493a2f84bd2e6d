#pragma once

#include "BilingualExport.h"
#include "BilingualUnit.h"
#include "Carry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A carried translation as the units of a bilingual file (PO, XLIFF; BilingualUnit.h): one for each entry written,
// in the carried translation's order, with what a translation editor shows of it.
namespace translation {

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
class BilingualUnits : public exchange::UnitSource {
public:
    BilingualUnits(const CarriedTranslation& carried, const strio::PackedStrList& original);

    struct Cursor {
        std::size_t entry = 0; // the next unit's entry
        std::size_t todo = 0;  // the row of Todo at or after it
    };

    std::size_t size() const noexcept override { return carried_.Entries.size(); }
    void Make(std::size_t begin, std::size_t end, exchange::BilingualUnit& unit,
              const std::function<void(exchange::BilingualUnit&)>& each) const override;
    // The cursor before unit `entry` (from 0).
    Cursor At(std::size_t entry) const noexcept;
    // Fills `unit` with the unit at `at` and moves past it; false after the last.
    bool Next(Cursor& at, exchange::BilingualUnit& unit) const;
    bool Next(exchange::BilingualUnit& unit) { return Next(own_, unit); }

private:
    static constexpr std::size_t kMarkEvery = 4096; // entries between two cursors kept
    const CarriedTranslation& carried_;
    const strio::PackedStrList& original_;
    Cursor own_;
    std::vector<std::uint32_t> occurrence_; // each unit's Occurrence
    std::vector<std::uint32_t> todoAt_;     // the cursor's todo before entry k * kMarkEvery
};

// The carried translation as a PO or an XLIFF (BilingualExport.h). `original` is the translation's original that
// the carry was given. Check the carried translation with CheckBilingualExport first.
void WriteBilingualPo(const CarriedTranslation& carried, const strio::PackedStrList& original,
                      const exchange::BilingualHeader& header, const std::function<void(std::string_view)>& write);
void WriteBilingualXliff(const CarriedTranslation& carried, const strio::PackedStrList& original,
                         const exchange::BilingualHeader& header, const std::function<void(std::string_view)>& write);

} // namespace translation
