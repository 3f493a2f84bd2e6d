/*
 * Reads and changes single values in the text of an INI file, working on strings and leaving file
 * access to the caller. ParseLines splits the text into lines with byte offsets, Find picks the
 * section and entry, and ReadValue and WriteValue cut the text at those offsets. Comments, blank
 * lines, spacing and order therefore survive a write byte for byte. The parsed names are views
 * into the content and Found points into the parsed lines, so both must outlive their use.
 */
#include "IniFile.h"

#include "uSubProc.h"

#include <vector>

namespace ui::ini {

namespace {

// In "a=1\r\nb" the first line has begin 0, end 3 and next 5.
struct Line {
    std::size_t begin = 0; // first byte of the line
    std::size_t end = 0;   // end of its text, before CR LF or LF
    std::size_t next = 0;  // first byte of the following line
};

enum class Kind { Other, Section, Entry };

struct Parsed {
    Line line;
    Kind kind = Kind::Other;
    std::string_view name;      // section or key, trimmed
    std::size_t valueBegin = 0; // for an entry: after "=" and the blanks that follow it
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Section and key names compare with the ASCII letters folded.
bool SameName(std::string_view a, std::string_view b) {
    return strio::EqualsKeyword(a, b, strio::Case::Ignore);
}

Parsed ParseLine(std::string_view content, Line line) {
    Parsed p;
    p.line = line;
    const std::string_view text = TrimBlanks(content.substr(line.begin, line.end - line.begin));
    // Blank lines and comments stay Kind::Other; they are kept in the list because Find needs them
    // to place a new entry.
    if (text.empty() || text.front() == ';' || text.front() == '#')
        return p;
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        p.kind = Kind::Section;
        // "[ ui ]" gives "ui". Without a "]" the rest of the line is the name.
        p.name = TrimBlanks(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return p;
    }
    const std::size_t eq = content.find('=', line.begin);
    // The search runs on through the whole content, so an "=" on a later line must not count for
    // this one.
    if (eq == std::string_view::npos || eq >= line.end)
        return p;
    p.kind = Kind::Entry;
    p.name = TrimBlanks(content.substr(line.begin, eq - line.begin));
    p.valueBegin = eq + 1;
    // Stops at the end of the line, so "key=" gives an empty value rather than running into the
    // next line. Blanks after the value remain part of it.
    while (p.valueBegin < line.end && IsBlank(content[p.valueBegin]))
        ++p.valueBegin;
    return p;
}

std::vector<Parsed> ParseLines(std::string_view content) {
    std::vector<Parsed> lines;
    // Skipped so that a section on the first line is recognised; the offsets still count it, so
    // WriteValue copies it along.
    std::size_t pos = content.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; // a byte-order mark an editor may add
    while (pos < content.size()) {
        Line line;
        line.begin = pos;
        const std::size_t lf = content.find('\n', pos);
        // A last line without a line feed ends at the content's end, which also ends the loop.
        line.next = lf == std::string_view::npos ? content.size() : lf + 1;
        line.end = lf == std::string_view::npos ? content.size() : lf;
        if (line.end > line.begin && content[line.end - 1] == '\r')
            --line.end;
        lines.push_back(ParseLine(content, line));
        pos = line.next;
    }
    return lines;
}

struct Found {
    const Parsed* section = nullptr;
    const Parsed* lastFilled = nullptr; // the section's last line that is not blank
    const Parsed* entry = nullptr;
};

// Looks in the first section of that name only, up to the next section line, and takes the first
// entry with the key; later duplicates are ignored.
Found Find(std::string_view content, const std::vector<Parsed>& lines, std::string_view section, std::string_view key) {
    Found found;
    for (const Parsed& p : lines) {
        if (!found.section) {
            if (p.kind == Kind::Section && SameName(p.name, section))
                found.lastFilled = found.section = &p;
            continue;
        }
        if (p.kind == Kind::Section)
            break;
        if (p.kind == Kind::Entry && SameName(p.name, key)) {
            found.entry = &p;
            break;
        }
        // Comments count as filled, so a new entry goes below them.
        if (!TrimBlanks(content.substr(p.line.begin, p.line.end - p.line.begin)).empty())
            found.lastFilled = &p;
    }
    return found;
}

// The first line break in the content decides; content without one gets the platform's own.
std::string_view LineEnding(std::string_view content) {
    const std::size_t lf = content.find('\n');
    if (lf != std::string_view::npos)
        return lf > 0 && content[lf - 1] == '\r' ? "\r\n" : "\n";
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

} // namespace

std::optional<std::string> ReadValue(std::string_view content, std::string_view section, std::string_view key) {
    const std::vector<Parsed> lines = ParseLines(content);
    const Found found = Find(content, lines, section, key);
    // A missing key gives nullopt, a key with nothing after its "=" an empty string.
    if (!found.entry)
        return std::nullopt;
    return std::string(content.substr(found.entry->valueBegin, found.entry->line.end - found.entry->valueBegin));
}

std::string WriteValue(std::string_view content, std::string_view section, std::string_view key,
                       std::string_view value) {
    const std::vector<Parsed> lines = ParseLines(content);
    const Found found = Find(content, lines, section, key);
    const std::string_view eol = LineEnding(content);
    std::string out;
    out.reserve(content.size() + section.size() + key.size() + value.size() + 8);
    // Only the value is exchanged: "n = 5\r\n" with the value 7 becomes "n = 7\r\n".
    if (found.entry) {
        out.append(content.substr(0, found.entry->valueBegin));
        out.append(value);
        out.append(content.substr(found.entry->line.end));
        return out;
    }
    std::size_t at = content.size();
    if (found.section)
        at = found.lastFilled->line.next;
    out.append(content.substr(0, at));
    // A last line without a break would otherwise run together with the new text; empty content
    // gets no leading break.
    if (!out.empty() && out.back() != '\n')
        out.append(eol);
    if (!found.section)
        out.append("[").append(section).append("]").append(eol);
    out.append(key).append("=").append(value).append(eol);
    out.append(content.substr(at));
    return out;
}

} // namespace ui::ini
