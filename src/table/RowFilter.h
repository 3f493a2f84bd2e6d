#pragma once

#include "ComparisonTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Which rows the window shows while a filter is on, and the way from one changed row to the next. Filtering only
// picks display positions: the table, its order and its numbers stay as they are.
namespace table {

// A search text that finds itself in bytes of the code page with letter case ignored: every character is folded by
// Unicode full case folding on its own, so full-width Ａ finds ａ, but not A, and half-width kana stay apart from
// full-width kana. Matches begin and end on character boundaries: the second byte of a double-byte character is
// never taken for an ASCII letter.
class CaseBlindText {
public:
    explicit CaseBlindText(std::u16string_view text);

    // True for the empty text, which every text holds.
    bool empty() const noexcept { return folded_.empty(); }
    bool FoundIn(std::string_view bytes) const noexcept;

private:
    bool MatchesAt(const unsigned char* p, std::size_t size, std::size_t at) const noexcept;
    bool AtBoundary(const unsigned char* p, std::size_t at) const noexcept;
    // Looks for a match from `at` on, sixteen bytes at a time, and leaves `at` where the bytes left are too few.
    bool ScanVector(const unsigned char* p, std::size_t size, std::size_t last, std::size_t& at) const noexcept;

    // Up to four byte values, any of which will do.
    struct ByteChoice {
        std::array<std::uint8_t, 4> Values{};
        std::size_t Count = 0;
    };

    std::vector<std::uint16_t> folded_;
    const std::uint16_t* foldOf_ = nullptr; // the code page's folded characters, by code
    bool countBack_ = false;                // character boundaries can be found from the bytes before
    // Per byte: whether it starts a double-byte character, whether it can be the second byte of one.
    std::array<std::uint8_t, 256> kinds_{};
    // A bit for each pair of bytes (first << 8 | second) with which a match can begin.
    std::vector<std::uint64_t> firstPairs_;
    // The same, looser, for the vector scan: the first byte is one of these, and so is the second, unless any will
    // do (a search text of one character with single-byte forms). The scan is off where either takes more values.
    ByteChoice firstBytes_;
    ByteChoice secondBytes_;
    bool anySecond_ = false;
    bool vectorScan_ = false;
    // Some character of the search text is in no text of the code page.
    bool unmatchable_ = false;
};

struct RowFilter {
    // Shown rows hold it in their ID, current text or previous text; empty: any row.
    std::u16string Search;
    // Shown rows have this state, RowState::None standing for the empty state; no value: any state.
    std::optional<RowState> State;

    bool IsOn() const noexcept { return !Search.empty() || State.has_value(); }
};

// The display positions of the rows the filter lets through, ascending. Large tables are split between threads.
std::vector<int> FilterRows(const ComparisonTable& table, const RowFilter& filter);

// "追加" and "更新": the rows that next and previous change stop at.
constexpr bool IsChange(RowState state) noexcept {
    return state == RowState::Added || state == RowState::Updated;
}

// The display position of the first changed row after `from` among `visible` (ascending display positions, as
// FilterRows gives), wrapping around past the end; `from` itself comes last, so the one changed row finds itself.
// `from` may be -1 (nothing current) or a row that is not shown. -1 when no visible row is a change.
int NextChange(const ComparisonTable& table, std::span<const int> visible, int from);
// The same backwards, wrapping around past the start; from -1 it finds the last change.
int PreviousChange(const ComparisonTable& table, std::span<const int> visible, int from);

// The same over all rows, for when no filter is on.
int NextChange(const ComparisonTable& table, int from);
int PreviousChange(const ComparisonTable& table, int from);

} // namespace table
