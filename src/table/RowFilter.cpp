#include "RowFilter.h"

#include "AnsiCodePage.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <ranges>
#include <thread>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace table {

namespace {

constexpr std::uint8_t kLead = 1;
constexpr std::uint8_t kTrail = 2;
constexpr std::uint8_t kFirst = 4;

// A code point folded on its own: full case folding where that gives one UTF-16 unit, simple folding where it
// gives more (ß stays ß, on both sides of a match alike). 0, which no search character gets, for what lies
// outside the BMP.
std::uint16_t FoldChar(UChar32 c) {
    UChar src[U16_MAX_LENGTH];
    int32_t length = 0;
    U16_APPEND_UNSAFE(src, length, c);
    UChar folded[8];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = u_strFoldCase(folded, 8, src, length, U_FOLD_CASE_DEFAULT, &status);
    if (U_SUCCESS(status) && n == 1)
        return folded[0];
    UChar32 simple = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    return simple <= 0xFFFF ? static_cast<std::uint16_t>(simple) : 0;
}

// The folded form of every character of the code page, so that a search decodes nothing: indexed by a single
// byte, or by lead << 8 | trail for a double-byte character (lead bytes are never single characters, so the two
// never meet). 0 for byte sequences that are no character, which then match nothing.
struct FoldTable {
    std::array<std::uint8_t, 256> kind{};
    std::vector<std::uint16_t> folded = std::vector<std::uint16_t>(65536);

    FoldTable() {
        for (int b = 0; b < 256; ++b) {
            char one = static_cast<char>(b);
            if (!strio::ansi::IsLeadByte(static_cast<unsigned char>(b))) {
                if (strio::ansi::IsValid(std::string_view(&one, 1)))
                    folded[b] = FoldOf(std::string_view(&one, 1));
                continue;
            }
            kind[b] |= kLead;
            for (int t = 0; t < 256; ++t) {
                char two[2] = {one, static_cast<char>(t)};
                if (!strio::ansi::IsValid(std::string_view(two, 2)))
                    continue;
                kind[t] |= kTrail;
                folded[b << 8 | t] = FoldOf(std::string_view(two, 2));
            }
        }
    }

    static std::uint16_t FoldOf(std::string_view bytes) {
        std::u16string text = strio::ansi::ToUtf16(bytes);
        int32_t i = 0;
        UChar32 c = 0;
        U16_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
        return static_cast<std::size_t>(i) == text.size() ? FoldChar(c) : 0;
    }
};

const FoldTable& Folds() {
    static const FoldTable table;
    return table;
}

// A lead byte followed by a byte of the trail range is one character, as the converter reads it, even where the
// pair is unassigned.
inline std::uint16_t CharAt(const std::uint8_t* kinds, const std::uint16_t* folded, const unsigned char* p,
                            std::size_t size, std::size_t at, std::size_t& length) noexcept {
    unsigned b = p[at];
    if ((kinds[b] & kLead) && at + 1 < size && (kinds[p[at + 1]] & kTrail)) {
        length = 2;
        return folded[b << 8 | p[at + 1]];
    }
    length = 1;
    return folded[b];
}

} // namespace

CaseBlindText::CaseBlindText(std::u16string_view text) {
    if (text.empty())
        return;
    const FoldTable& table = Folds();
    foldOf_ = table.folded.data();
    for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
        UChar32 c = 0;
        U16_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
        std::uint16_t folded = FoldChar(c);
        if (folded == 0)
            unmatchable_ = true;
        folded_.push_back(folded);
    }
    for (int b = 0; b < 256; ++b)
        starts_[b] = table.kind[b] & (kLead | kTrail);
    for (int code = 0; code < 65536; ++code)
        if (table.folded[code] == folded_[0])
            starts_[code < 256 ? code : code >> 8] |= kFirst;
}

bool CaseBlindText::MatchesAt(const unsigned char* p, std::size_t size, std::size_t at) const noexcept {
    for (std::uint16_t wanted : folded_) {
        if (at >= size)
            return false;
        std::size_t length = 0;
        if (CharAt(starts_.data(), foldOf_, p, size, at, length) != wanted)
            return false;
        at += length;
    }
    return true;
}

bool CaseBlindText::FoundIn(std::string_view bytes) const noexcept {
    if (unmatchable_)
        return false;
    if (folded_.empty())
        return true;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    // Every character takes at least one byte.
    if (size < folded_.size())
        return false;
    const std::size_t last = size - folded_.size();
    for (std::size_t at = 0; at <= last;) {
        std::uint8_t kind = starts_[p[at]];
        if ((kind & kFirst) && MatchesAt(p, size, at))
            return true;
        at += (kind & kLead) && at + 1 < size && (starts_[p[at + 1]] & kTrail) ? 2 : 1;
    }
    return false;
}

namespace {

// Below this many rows a thread costs more than it saves.
constexpr std::size_t kRowsPerThread = 50'000;
constexpr unsigned kMaxThreads = 4;

void FilterRange(const ComparisonTable& table, std::size_t begin, std::size_t end, const RowFilter& filter,
                 const CaseBlindText& search, std::vector<int>& out) {
    for (std::size_t pos = begin; pos < end; ++pos) {
        const Row& row = table.at(pos);
        if (filter.State && row.State != *filter.State)
            continue;
        if (search.FoundIn(row.Id) || search.FoundIn(row.Text) || search.FoundIn(row.Prev))
            out.push_back(static_cast<int>(pos));
    }
}

} // namespace

std::vector<int> FilterRows(const ComparisonTable& table, const RowFilter& filter) {
    const std::size_t size = table.size();
    if (!filter.IsOn()) {
        std::vector<int> all(size);
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    const CaseBlindText search(filter.Search);
    std::size_t parts = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
    parts = std::clamp<std::size_t>(size / kRowsPerThread, 1, parts);

    std::vector<std::vector<int>> found(parts);
    std::vector<std::exception_ptr> errors(parts);
    auto run = [&](std::size_t part) {
        try {
            FilterRange(table, size * part / parts, size * (part + 1) / parts, filter, search, found[part]);
        } catch (...) {
            errors[part] = std::current_exception(); // rethrown below, on the caller's thread
        }
    };
    {
        std::vector<std::jthread> threads;
        threads.reserve(parts - 1);
        for (std::size_t part = 1; part < parts; ++part)
            threads.emplace_back(run, part);
        run(0);
    }
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);

    std::vector<int> visible = std::move(found[0]);
    for (std::size_t part = 1; part < parts; ++part)
        visible.insert(visible.end(), found[part].begin(), found[part].end());
    return visible;
}

namespace {

template <std::ranges::random_access_range Positions>
int FindChange(const ComparisonTable& table, const Positions& visible, int from, bool forward) {
    const auto count = static_cast<std::size_t>(std::ranges::size(visible));
    if (count == 0)
        return -1;
    // Where `from` stands among the visible rows, whether shown or not.
    const auto start = static_cast<std::size_t>(
        (forward ? std::ranges::upper_bound(visible, from) : std::ranges::lower_bound(visible, from)) -
        std::ranges::begin(visible));
    for (std::size_t step = 0; step < count; ++step) {
        std::size_t index = forward ? (start + step) % count : (start + count - 1 - step) % count;
        int pos = visible[index];
        if (pos >= 0 && static_cast<std::size_t>(pos) < table.size() && IsChange(table.at(pos).State))
            return pos;
    }
    return -1;
}

auto AllRows(const ComparisonTable& table) {
    return std::views::iota(0, static_cast<int>(table.size()));
}

} // namespace

int NextChange(const ComparisonTable& table, std::span<const int> visible, int from) {
    return FindChange(table, visible, from, true);
}

int PreviousChange(const ComparisonTable& table, std::span<const int> visible, int from) {
    return FindChange(table, visible, from, false);
}

int NextChange(const ComparisonTable& table, int from) {
    return FindChange(table, AllRows(table), from, true);
}

int PreviousChange(const ComparisonTable& table, int from) {
    return FindChange(table, AllRows(table), from, false);
}

} // namespace table
