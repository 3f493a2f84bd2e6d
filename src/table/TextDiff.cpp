#include "TextDiff.h"

#include "AnsiCodePage.h"

#include <algorithm>
#include <cstdint>
#include <dtl/dtl.hpp>

namespace table {

namespace {

// The diff records a point for every step it takes, so memory and time grow with (m + 1) (n + 1) for two wholly
// different middles of m and n characters. A full diff runs only where that many steps stay cheap (the points fit
// in a small block of memory), or where a first pass that counts the edits, and keeps no points, shows that they
// are few; past the larger budget not even that pass runs. Both keep one row's diff to a millisecond or two at worst.
constexpr std::int64_t kMaxRecordedSteps = 2'000;
constexpr std::int64_t kMaxCountedSteps = 1'000'000;

// A text as code points, with the UTF-16 offset at which each one starts and, last, the text's length.
struct CodePoints {
    std::vector<char32_t> Chars;
    std::vector<int> Offsets;
};

CodePoints Decode(std::u16string_view text) {
    CodePoints out;
    out.Chars.reserve(text.size());
    out.Offsets.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size();) {
        out.Offsets.push_back(static_cast<int>(i));
        char32_t c = text[i++];
        if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
        out.Chars.push_back(c);
    }
    out.Offsets.push_back(static_cast<int>(text.size()));
    return out;
}

// Collects marked characters into runs of code units, joining a character to the run it follows.
class RunBuilder {
public:
    RunBuilder(const std::vector<int>& offsets, std::vector<std::pair<int, int>>& runs)
        : offsets_(offsets), runs_(runs) {}

    void Mark(std::size_t first, std::size_t count) {
        if (count == 0)
            return;
        int start = offsets_[first];
        int end = offsets_[first + count];
        if (!runs_.empty() && runs_.back().first + runs_.back().second == start)
            runs_.back().second += end - start;
        else
            runs_.emplace_back(start, end - start);
    }

private:
    const std::vector<int>& offsets_;
    std::vector<std::pair<int, int>>& runs_;
};

using Sequence = std::vector<char32_t>;
using Diff = dtl::Diff<char32_t, Sequence>;

// The steps the diff takes for two middles with `edits` edits between them.
std::int64_t StepsFor(std::int64_t shorter, std::int64_t longer, std::int64_t edits) {
    std::int64_t delta = longer - shorter;
    std::int64_t deletions = (edits - delta) / 2;
    return (deletions + 1) * (delta + deletions + 1);
}

bool WorthDiffing(const Sequence& a, const Sequence& b) {
    auto shorter = static_cast<std::int64_t>(std::min(a.size(), b.size()));
    auto longer = static_cast<std::int64_t>(std::max(a.size(), b.size()));
    std::int64_t worst = (shorter + 1) * (longer + 1);
    if (worst <= kMaxRecordedSteps)
        return true;
    if (worst > kMaxCountedSteps)
        return false;
    Diff counter(a, b);
    counter.onOnlyEditDistance();
    counter.compose();
    return StepsFor(shorter, longer, counter.getEditDistance()) <= kMaxRecordedSteps;
}

} // namespace

DiffMarks DiffUtf16(std::u16string_view previous, std::u16string_view current) {
    DiffMarks marks;
    if (previous == current)
        return marks;
    CodePoints prev = Decode(previous);
    CodePoints cur = Decode(current);

    std::size_t head = 0;
    std::size_t limit = std::min(prev.Chars.size(), cur.Chars.size());
    while (head < limit && prev.Chars[head] == cur.Chars[head])
        ++head;
    std::size_t tail = 0;
    while (tail < limit - head && prev.Chars[prev.Chars.size() - 1 - tail] == cur.Chars[cur.Chars.size() - 1 - tail])
        ++tail;
    std::size_t prevCount = prev.Chars.size() - head - tail;
    std::size_t curCount = cur.Chars.size() - head - tail;

    RunBuilder prevRuns(prev.Offsets, marks.Previous);
    RunBuilder curRuns(cur.Offsets, marks.Current);
    Sequence a(prev.Chars.begin() + static_cast<std::ptrdiff_t>(head),
               prev.Chars.begin() + static_cast<std::ptrdiff_t>(head + prevCount));
    Sequence b(cur.Chars.begin() + static_cast<std::ptrdiff_t>(head),
               cur.Chars.begin() + static_cast<std::ptrdiff_t>(head + curCount));
    if (a.empty() || b.empty() || !WorthDiffing(a, b)) {
        prevRuns.Mark(head, prevCount);
        curRuns.Mark(head, curCount);
        return marks;
    }

    Diff diff(a, b);
    diff.compose();
    // The edit script counts both texts' positions from 1.
    for (const auto& step : diff.getSes().getSequence()) {
        const dtl::elemInfo& info = step.second;
        if (info.type == dtl::SES_DELETE)
            prevRuns.Mark(head + static_cast<std::size_t>(info.beforeIdx - 1), 1);
        else if (info.type == dtl::SES_ADD)
            curRuns.Mark(head + static_cast<std::size_t>(info.afterIdx - 1), 1);
    }
    return marks;
}

DiffMarks DiffTexts(std::string_view previous, std::string_view current) {
    if (previous == current)
        return {};
    return DiffUtf16(strio::ansi::ToUtf16(previous), strio::ansi::ToUtf16(current));
}

} // namespace table
