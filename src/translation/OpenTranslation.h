#pragma once

#include "Carry.h"
#include "ComparisonTable.h"
#include "Merge.h"
#include "Review.h"
#include "Suggest.h"
#include "uTarvStrIo.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The translation open beside the table: the old translation carried onto the table's new original as the carry
// carries it, each row with a state paired with an entry of it, that entry's text (訳文) and how far it is (訳状態);
// edited entry by entry with undo and redo, checked as it is edited, and written as an STR file. The window shows it
// and adds no rule of its own; nothing here knows of a window.
namespace translation {

// How far a row's translation is.
enum class TranslationState : std::uint8_t {
    None,  // a row without a state: the newest file lacks it, and so does the translation
    Done,  // 済: carried, or written in by the user
    Todo,  // 未訳: nothing to carry, or an untranslated copy
    Check, // 要確認: its original's text changed since the translation was made; 訳文 holds the former translation
};

// "済", "未訳", "要確認"; empty for None. UTF-8.
std::string_view StateText(TranslationState state) noexcept;

struct TranslationCounts {
    std::int64_t Done = 0;
    std::int64_t Todo = 0;
    std::int64_t Check = 0;
    friend bool operator==(const TranslationCounts&, const TranslationCounts&) = default;
};

// "済 N／未訳 M／要確認 K", UTF-8.
std::string CountsText(const TranslationCounts& counts);

// A text typed or pasted for 訳文, in code page bytes, or why it cannot be one (UTF-8, naming the character:
// "「…」は Shift_JIS で書けません"; a line break or a control character, which an STR file cannot keep, likewise).
// The STR escapes such as \n are typed as they stand in the file and are kept as they are.
struct TypedText {
    std::string Bytes;
    std::optional<std::string> Refusal;
};
TypedText FromTyped(std::u16string_view typed);

class OpenTranslation {
public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    // Carries `translation`, made from `original`, onto the rows with a state of `rows` as CarryTranslation does
    // (without writing suggestions in), and starts looking for suggestions for the rows to do. The table must
    // outlive this; its rows may be sorted, but a merge or a clear needs the translation opened again (see
    // ForNextVersion). `progress` gets the carry's steps and may be null.
    OpenTranslation(const table::ComparisonTable& rows, strio::PackedStrList original, strio::PackedStrList translation,
                    table::MergeProgress* progress = nullptr, TokenRules rules = TokenRules());
    ~OpenTranslation();
    OpenTranslation(const OpenTranslation&) = delete;
    OpenTranslation& operator=(const OpenTranslation&) = delete;

    // The carry's counts and warnings, for the summary (CarryText, CarryWarning).
    const CarryCounts& Carried() const noexcept;
    // Whether the translation was made from another version than the table's new original (its entries' IDs and
    // texts differ): its first save is then a new file, the next version's translation.
    bool IsNewVersion() const noexcept;

    // The entries, one per row with a state, in the carry's order: the order Save writes them in.
    std::size_t size() const noexcept;
    // The entry of the row numbered `number` (table::Row::Number), or kNone for a row without a state.
    std::uint32_t EntryOfRow(std::uint32_t number) const noexcept;
    std::uint32_t RowNumber(std::size_t entry) const noexcept;

    TranslationState State(std::size_t entry) const noexcept;
    bool IsToDo(std::size_t entry) const noexcept {
        return State(entry) == TranslationState::Todo || State(entry) == TranslationState::Check;
    }
    // 訳文, code page bytes: the translated text of a 済 row, the former translation of a 要確認 row, nothing for a
    // 未訳 row.
    std::string_view Text(std::size_t entry) const noexcept;
    // Entry `entry` as Save writes it: the row's ID, with 訳文 where the row is 済, else with the row's current
    // text, as the carry writes a row to translate (a 要確認 row's former translation is written once it is taken).
    strio::StrEntryView Written(std::size_t entry) const noexcept;
    TranslationCounts Counts() const noexcept;

    // The suggestion for a row to do (exact or similar, from the old translation), and its text (code page bytes);
    // Kind None for the others. The first ask may wait for the search's memory to be made.
    Suggestion SuggestionOf(std::size_t entry) const;
    std::string_view SuggestedText(std::size_t entry) const;

    // Edits: each call is one step of undo. An edited entry becomes 済, also where its text stays the same (a
    // former translation confirmed as it is); one whose text is emptied becomes 未訳, written as the carry writes
    // a row to translate, unless its original text is empty as well.
    void Edit(std::size_t entry, std::string text);
    void Edit(std::vector<std::pair<std::uint32_t, std::string>> edits); // one step: a column pasted
    // Writes the suggestion into 訳文, as an edit; false where the row has none.
    bool TakeSuggestion(std::size_t entry);
    bool CanUndo() const noexcept;
    bool CanRedo() const noexcept;
    // Undoes or redoes the last step; the entries it changed.
    std::vector<std::uint32_t> Undo();
    std::vector<std::uint32_t> Redo();
    // Whether there are edits since the translation was opened or last saved (an undo back to the saved state
    // leaves none).
    bool Modified() const noexcept;

    // The review's findings (ReviewTranslation against the table's new original) of the translation as Save writes
    // it: those of one entry, and all of them in the review's order, with the rows' numbers as their lines. The
    // count is kept up to date by every edit.
    std::vector<ReviewFinding> Findings(std::size_t entry) const;
    std::vector<ReviewFinding> AllFindings() const;
    std::size_t FindingCount() const noexcept;
    // How many of the findings stand at the entry's line (Findings(entry).size()), without making them: for a mark.
    std::size_t FindingCountOf(std::size_t entry) const noexcept;

    // The bytes this holds beside the two lists it was given and the suggestions' memory: a few per entry, and the
    // texts typed with their undo.
    std::size_t MemoryBytes() const noexcept;

    // Writes the translation to `path` as an STR file, atomically (strio::SaveStrFile); afterwards not Modified.
    void Save(const std::string& path);

    // The translation as Save writes it and the table's new original that it pairs with entry by entry, both in the
    // carry's order: the translation and the original to carry onto the next version merged into the table.
    struct Version {
        strio::PackedStrList Original;
        strio::PackedStrList Translation;
    };
    Version ForNextVersion() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace translation
