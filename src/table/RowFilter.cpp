#include "RowFilter.h"

#include "AnsiCodePage.h"
#include "InParts.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELBROOK_FILTER_SSE2 1
#else
#define VELBROOK_FILTER_SSE2 0
#endif

namespace table {

namespace {

constexpr std::uint8_t kLead = 1;
constexpr std::uint8_t kTrail = 2;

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
    // True for CP932 and most double-byte code pages (not for CP950): then whether a byte starts a character can be
    // told from the bytes just before it, see AtBoundary.
    bool leadsAreTrails = true;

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
        for (int b = 0; b < 256; ++b)
            if ((kind[b] & kLead) && !(kind[b] & kTrail))
                leadsAreTrails = false;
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
    kinds_ = table.kind;
    countBack_ = table.leadsAreTrails;
    for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
        UChar32 c = 0;
        U16_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
        std::uint16_t folded = FoldChar(c);
        if (folded == 0)
            unmatchable_ = true;
        folded_.push_back(folded);
    }
    if (unmatchable_)
        return;

    // The first byte of a match, and the byte after it: the second byte of the first character, or the first byte
    // of the second character.
    std::array<bool, 256> firsts{};
    std::array<bool, 256> seconds{};
    bool anySecond = folded_.size() == 1;
    for (int code = 0; code < 65536; ++code) {
        if (folded_.size() > 1 && table.folded[code] == folded_[1])
            seconds[code < 256 ? code : code >> 8] = true;
    }
    firstPairs_.assign(65536 / 64, 0);
    auto setPair = [&](int pair) { firstPairs_[pair >> 6] |= std::uint64_t{1} << (pair & 63); };
    for (int code = 0; code < 65536; ++code) {
        if (table.folded[code] != folded_[0])
            continue;
        if (code >= 256) {
            firsts[code >> 8] = true;
            seconds[code & 0xFF] = true;
            setPair(code);
            continue;
        }
        firsts[code] = true;
        for (int next = 0; next < 256; ++next)
            if (anySecond || seconds[next])
                setPair(code << 8 | next);
    }
    auto pick = [](const std::array<bool, 256>& set, ByteChoice& choice) {
        for (int b = 0; b < 256; ++b) {
            if (!set[b])
                continue;
            if (choice.Count == choice.Values.size())
                return false;
            choice.Values[choice.Count++] = static_cast<std::uint8_t>(b);
        }
        // Unused places repeat a value, so that every place can be compared.
        std::fill(choice.Values.begin() + choice.Count, choice.Values.end(), choice.Values[0]);
        return choice.Count > 0;
    };
    vectorScan_ = pick(firsts, firstBytes_) && (anySecond || pick(seconds, secondBytes_));
    anySecond_ = anySecond;
}

bool CaseBlindText::MatchesAt(const unsigned char* p, std::size_t size, std::size_t at) const noexcept {
    for (std::uint16_t wanted : folded_) {
        if (at >= size)
            return false;
        std::size_t length = 0;
        if (CharAt(kinds_.data(), foldOf_, p, size, at, length) != wanted)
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
    auto mayStart = [&](std::size_t at) {
        unsigned pair = p[at] << 8 | (at + 1 < size ? p[at + 1] : 0);
        return (firstPairs_[pair >> 6] >> (pair & 63)) & 1;
    };
    if (!countBack_) {
        for (std::size_t at = 0; at <= last;) {
            if (mayStart(at) && MatchesAt(p, size, at))
                return true;
            at += (kinds_[p[at]] & kLead) && at + 1 < size && (kinds_[p[at + 1]] & kTrail) ? 2 : 1;
        }
        return false;
    }
    // Stepping from character to character branches on every byte of mixed text. Looking at every byte for the
    // pairs of bytes that can begin a match, and checking the boundary only where the search text matches, is
    // several times faster; sixteen bytes at a time where the processor allows.
    std::size_t at = 0;
    if (vectorScan_ && ScanVector(p, size, last, at))
        return true;
    for (; at <= last; ++at)
        if (mayStart(at) && MatchesAt(p, size, at) && AtBoundary(p, at))
            return true;
    return false;
}

#if VELBROOK_FILTER_SSE2
bool CaseBlindText::ScanVector(const unsigned char* p, std::size_t size, std::size_t last,
                               std::size_t& at) const noexcept {
    auto anyOf = [](__m128i bytes, const ByteChoice& choice) {
        __m128i m = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(choice.Values[0])));
        for (std::size_t i = 1; i < choice.Values.size(); ++i)
            m = _mm_or_si128(m, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(choice.Values[i]))));
        return m;
    };
    const __m128i everySecond = _mm_set1_epi8(anySecond_ ? -1 : 0);
    // A bit for each of the sixteen places from `q` on whose byte, and the byte after it, can begin a match.
    auto candidates = [&](const unsigned char* q) {
        __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
        __m128i both = _mm_and_si128(anyOf(first, firstBytes_), _mm_or_si128(anyOf(second, secondBytes_), everySecond));
        return static_cast<unsigned>(_mm_movemask_epi8(both));
    };
    auto matchAmong = [&](unsigned mask) {
        for (; mask != 0; mask &= mask - 1) {
            std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(mask));
            if (candidate > last)
                return false;
            if (MatchesAt(p, size, candidate) && AtBoundary(p, candidate))
                return true;
        }
        return false;
    };
    for (; at + 17 <= size && at <= last; at += 16)
        if (matchAmong(candidates(p + at)))
            return true;
    if (at <= last) {
        // The last bytes, at most sixteen (and all of a short text), copied where a whole block can be read.
        unsigned char rest[32] = {};
        std::memcpy(rest, p + at, size - at);
        if (matchAmong(candidates(rest)))
            return true;
        at = last + 1;
    }
    return false;
}
#else
bool CaseBlindText::ScanVector(const unsigned char*, std::size_t, std::size_t, std::size_t&) const noexcept {
    return false;
}
#endif

bool CaseBlindText::AtBoundary(const unsigned char* p, std::size_t at) const noexcept {
    // The byte before a run of lead bytes ends a character, as a single byte or as a second byte; from there the
    // run pairs up, each lead byte taking the next as its second byte. An odd run leaves its last lead byte to
    // pair with p[at], unless p[at] can be no second byte.
    std::size_t from = at;
    while (from > 0 && (kinds_[p[from - 1]] & kLead))
        --from;
    return (at - from) % 2 == 0 || !(kinds_[p[at]] & kTrail);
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
    const std::size_t parts = strio::PartsFor(size, kRowsPerThread, kMaxThreads);
    std::vector<std::vector<int>> found(parts);
    strio::InParts(parts, size, [&](std::size_t part, std::size_t begin, std::size_t end) {
        FilterRange(table, begin, end, filter, search, found[part]);
    });
    std::vector<int> visible = std::move(found[0]);
    for (std::size_t part = 1; part < parts; ++part)
        visible.insert(visible.end(), found[part].begin(), found[part].end());
    return visible;
}

namespace {

// The rows looked at are `count` positions in ascending order, the i-th being `positionAt(i)`.
template <typename PositionAt>
int FindChange(const ComparisonTable& table, std::size_t count, PositionAt positionAt, int from, bool forward) {
    if (count == 0)
        return -1;
    // Where `from` stands among the rows looked at, whether one of them or not: the first index past it going
    // forward, the first index at or past it going back.
    std::size_t start = 0;
    for (std::size_t end = count; start < end;) {
        const std::size_t mid = start + (end - start) / 2;
        const int pos = positionAt(mid);
        if (forward ? pos <= from : pos < from)
            start = mid + 1;
        else
            end = mid;
    }
    for (std::size_t step = 0; step < count; ++step) {
        std::size_t index = forward ? (start + step) % count : (start + count - 1 - step) % count;
        int pos = positionAt(index);
        if (pos >= 0 && static_cast<std::size_t>(pos) < table.size() && IsChange(table.at(pos).State))
            return pos;
    }
    return -1;
}

int FindChange(const ComparisonTable& table, std::span<const int> visible, int from, bool forward) {
    return FindChange(
        table, visible.size(), [visible](std::size_t i) { return visible[i]; }, from, forward);
}

// Every row of the table.
int FindChange(const ComparisonTable& table, int from, bool forward) {
    return FindChange(
        table, table.size(), [](std::size_t i) { return static_cast<int>(i); }, from, forward);
}

} // namespace

int NextChange(const ComparisonTable& table, std::span<const int> visible, int from) {
    return FindChange(table, visible, from, true);
}

int PreviousChange(const ComparisonTable& table, std::span<const int> visible, int from) {
    return FindChange(table, visible, from, false);
}

int NextChange(const ComparisonTable& table, int from) {
    return FindChange(table, from, true);
}

int PreviousChange(const ComparisonTable& table, int from) {
    return FindChange(table, from, false);
}

} // namespace table
