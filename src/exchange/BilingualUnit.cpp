/*
 * Joins an entry's ID and occurrence into one context string and splits it again. The split first
 * takes the whole context as the ID of occurrence 1, and keeps that unless the ending is exactly
 * what UnitContext writes.
 */
#include "BilingualUnit.h"

namespace exchange {

namespace {

constexpr std::string_view kOpen = " \u2039"; // " ‹"
constexpr std::string_view kClose = "\u203A"; // "›"

} // namespace

std::string UnitContext(std::string_view id, std::uint32_t occurrence) {
    std::string context(id);
    if (occurrence > 1) {
        context += kOpen;
        context += std::to_string(occurrence);
        context += kClose;
    }
    return context;
}

void SplitUnitContext(std::string_view context, std::string& id, std::uint32_t& occurrence) {
    id.assign(context);
    occurrence = 1;
    if (context.size() <= kClose.size() || context.substr(context.size() - kClose.size()) != kClose)
        return;
    // The last mark counts: "a ‹2› ‹3›" gives the ID "a ‹2›" and occurrence 3.
    const std::size_t open = context.rfind(kOpen);
    if (open == std::string_view::npos)
        return;
    const std::string_view digits =
        context.substr(open + kOpen.size(), context.size() - kClose.size() - open - kOpen.size());
    // Nine digits at most, 999999999, cannot overflow 32 bits.
    if (digits.empty() || digits.size() > 9 || digits.front() == '0')
        return;
    std::uint32_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    // UnitContext writes no mark for 1, so "a ‹1›" stays whole as an ID.
    if (n < 2)
        return;
    id.assign(context.substr(0, open));
    occurrence = n;
}

std::string GeneratorName() {
    return "velbrook " VELBROOK_VERSION;
}

} // namespace exchange
