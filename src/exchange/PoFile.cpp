#include "PoFile.h"

#include "CsvReader.h"
#include "EscapedRuns.h"
#include "PoGrammar.h"

#include "AnsiCodePage.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace exchange {

bool PoUnit::Fuzzy() const noexcept {
    return std::find(Flags.begin(), Flags.end(), "fuzzy") != Flags.end();
}

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Where the charset that a header's Content-Type names stands in it, and its length; npos where it names none.
std::pair<std::size_t, std::size_t> CharsetPlace(std::string_view header) {
    std::string lower(header);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::size_t at = lower.find("charset=");
    if (at == std::string::npos)
        return {std::string::npos, 0};
    std::size_t end = at + 8;
    // In a file's bytes the value ends at the escape \n or the closing quotation mark.
    while (end < header.size() && std::string_view("\n; \t\\\"").find(header[end]) == std::string_view::npos)
        ++end;
    return {at + 8, end - at - 8};
}

// The charset that a header's Content-Type names, or empty.
std::string HeaderCharset(std::string_view header) {
    const auto [at, size] = CharsetPlace(header);
    return at == std::string::npos ? std::string() : std::string(header.substr(at, size));
}

bool IsUtf8Charset(std::string charset) {
    std::transform(charset.begin(), charset.end(), charset.begin(), [](unsigned char c) { return std::toupper(c); });
    return charset.empty() || charset == "UTF-8" || charset == "UTF8" || charset == "CHARSET" || charset == "ASCII" ||
           charset == "US-ASCII";
}

// `bytes` in the charset `charset` converted to UTF-8 by ICU; false where ICU does not know the charset, where it
// does not keep ASCII as it is (as gettext requires of a PO file's charset: UTF-7 and UTF-16 are no such), or
// where the bytes are no text in it.
bool ToUtf8(std::string_view bytes, const std::string& charset, std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(charset.c_str(), &status);
    if (U_FAILURE(status))
        return false;
    const std::unique_ptr<UConverter, void (*)(UConverter*)> owner(converter, ucnv_close);
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    auto decode = [&](std::string_view in, std::u16string& out) {
        ucnv_reset(converter);
        out.assign(in.size() + 1, u'\0');
        const int32_t n = ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()), in.data(),
                                        static_cast<int32_t>(in.size()), &status);
        if (U_FAILURE(status))
            return false;
        out.resize(static_cast<std::size_t>(n));
        return true;
    };
    std::string ascii;
    for (int c = 1; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    std::u16string text;
    if (!decode(ascii, text) || text != std::u16string(ascii.begin(), ascii.end()) || !decode(bytes, text))
        return false;
    utf8.assign(text.size() * 3 + 1, '\0');
    int32_t n = 0;
    u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &n, text.data(), static_cast<int32_t>(text.size()),
                &status);
    if (U_FAILURE(status))
        return false;
    utf8.resize(static_cast<std::size_t>(n));
    return true;
}

// A text with line breaks inside is written as gettext writes it: an empty first string, then a string for each
// line, its line break at its end.
void AppendPoString(std::string& out, std::string_view prefix, std::string_view keyword, std::string_view text) {
    out += prefix;
    out += keyword;
    const std::size_t inner = text.find('\n');
    if (inner == std::string_view::npos || inner + 1 == text.size()) {
        out += " \"";
        AppendPoEscaped(out, text);
        out += "\"\n";
        return;
    }
    out += " \"\"\n";
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        out += prefix;
        out += '"';
        AppendPoEscaped(out, text.substr(0, end));
        out += "\"\n";
        text.remove_prefix(end);
    }
}

// The line of the first unit that has a string where `bad` holds, or none.
template <typename Bad> std::optional<long long> FirstUnitWhere(const PoCatalogue& catalogue, Bad bad) {
    auto any = [&bad](const std::optional<std::string>& text) { return text && bad(*text); };
    for (const PoUnit& unit : catalogue.Units) {
        bool found = any(unit.Context) || bad(unit.Id) || any(unit.IdPlural) || any(unit.PreviousContext) ||
                     any(unit.PreviousId) || any(unit.PreviousIdPlural);
        for (const std::string& text : unit.Strings)
            found = found || bad(text);
        if (found)
            return unit.Line;
    }
    return std::nullopt;
}

// The first unit that repeats an earlier one's msgctxt and msgid (obsolete units too) and that earlier one, or
// none: msgfmt and msgcat refuse such a file. Hashes sorted side by side rather than a set of a node per unit: a
// million units cost a sort of 16-byte pairs.
std::optional<std::pair<std::size_t, std::size_t>> FirstRepeated(const std::vector<PoUnit>& units) {
    const std::hash<std::string_view> hash;
    std::vector<std::pair<std::size_t, std::size_t>> keys(units.size()); // hash, index
    for (std::size_t i = 0; i < units.size(); ++i) {
        const PoUnit& u = units[i];
        keys[i] = {hash(u.Id) * 31 + (u.Context ? hash(*u.Context) + 1 : 0), i};
    }
    std::sort(keys.begin(), keys.end());
    std::optional<std::pair<std::size_t, std::size_t>> first; // the repeating unit, the repeated one
    for (std::size_t k = 0; k < keys.size();) {
        std::size_t end = k + 1;
        while (end < keys.size() && keys[end].first == keys[k].first)
            ++end;
        for (std::size_t i = k; i + 1 < end; ++i) // in file order within one hash
            for (std::size_t j = i + 1; j < end; ++j) {
                const PoUnit& a = units[keys[i].second];
                const PoUnit& b = units[keys[j].second];
                if (a.Id == b.Id && a.Context == b.Context && (!first || keys[j].second < first->first))
                    first = std::pair(keys[j].second, keys[i].second);
            }
        k = end;
    }
    return first;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The names gettext (through iconv) knows for Shift_JIS and for Microsoft's code page 932. The two differ in six
// characters: ～ ∥ － ￠ ￡ ￢ in CP932 are 〜 ‖ − ¢ £ ¬ in Shift_JIS.
bool IsShiftJis(const std::string& upper) {
    return upper == "SHIFT_JIS" || upper == "SHIFT-JIS" || upper == "SJIS" || upper == "MS_KANJI" ||
           upper == "CSSHIFTJIS";
}

bool IsCp932(const std::string& upper) {
    return upper == "CP932" || upper == "WINDOWS-31J" || upper == "MS932" || upper == "CSWINDOWS31J";
}

// CP932's reading of the six characters made Shift_JIS's.
void ReadAsShiftJis(std::string& utf8) {
    static constexpr std::pair<std::string_view, std::string_view> kSix[] = {
        {"\uFF5E", "\u301C"}, {"\u2225", "\u2016"}, {"\uFF0D", "\u2212"},
        {"\uFFE0", "\u00A2"}, {"\uFFE1", "\u00A3"}, {"\uFFE2", "\u00AC"}};
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::string_view rest = std::string_view(utf8).substr(i);
        const auto found = std::find_if(std::begin(kSix), std::end(kSix),
                                        [&rest](const auto& six) { return StartsWith(rest, six.first); });
        if (found == std::end(kSix)) {
            out += utf8[i++];
            continue;
        }
        out += found->second;
        i += found->first.size();
    }
    utf8 = std::move(out);
}

// `bytes` in `charset` as UTF-8: Shift_JIS and CP932 by the program's own code page layer, which reads every
// ASCII byte as itself (ICU's reading of them swaps three control characters), where that layer is CP932; others
// by ICU. False where the charset is none that either knows or the bytes are no text in it; where `marksBad`,
// bytes that are no character became U+FFFD, which neither charset has.
bool FileToUtf8(std::string_view bytes, const std::string& charset, std::string& utf8, bool& marksBad) {
    const std::string upper = Upper(charset);
    marksBad = (IsShiftJis(upper) || IsCp932(upper)) && std::string_view(strio::ansi::CodePageName()) == "windows-31j";
    if (!marksBad)
        return ToUtf8(bytes, charset, utf8);
    utf8 = strio::ansi::ToUtf8(bytes);
    if (IsShiftJis(upper))
        ReadAsShiftJis(utf8);
    return true;
}

constexpr std::string_view kNotUtf8 = "UTF-8 として読めない文字があります";

// Notes the refusal at `line` unless one comes before it.
void Refuse(PoCatalogue& catalogue, long long line, std::string_view message) {
    if (!catalogue.ErrorLine || line < *catalogue.ErrorLine) {
        catalogue.ErrorLine = line;
        catalogue.Error = message;
    }
}

// A unit that repeats another's msgctxt and msgid is refused as gettext refuses it, in a file read whole.
void RefuseRepeated(PoCatalogue& catalogue) {
    if (catalogue.ErrorLine)
        return;
    if (const auto repeated = FirstRepeated(catalogue.Units)) {
        const PoUnit& unit = catalogue.Units[repeated->first];
        const std::string earlier = std::to_string(catalogue.Units[repeated->second].Line);
        Refuse(catalogue, unit.Line,
               unit.Context
                   ? "msgctxt「" + *unit.Context + "」、msgid も同じメッセージが " + earlier + " 行にもあります"
                   : "msgid「" + unit.Id + "」のメッセージが " + earlier + " 行にもあります");
    }
}

} // namespace

PoCatalogue ReadPo(std::string_view bytes) {
    PoCatalogue catalogue;
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        // gettext reads the mark as a syntax error; editors that write one can save without it.
        Refuse(catalogue, 1, "BOM の付いた PO ファイルは gettext が読めません（BOM なしの UTF-8 で保存してください）");
        return catalogue;
    }
    PoParse parse = ParsePoText(bytes);
    catalogue = std::move(parse.Catalogue);
    const auto header = std::find_if(catalogue.Units.begin(), catalogue.Units.end(),
                                     [](const PoUnit& unit) { return unit.IsHeader(); });
    const std::string charset =
        header == catalogue.Units.end() || header->Strings.empty() ? std::string() : HeaderCharset(header->Strings[0]);
    if (IsUtf8Charset(charset)) {
        if (parse.FirstNotUtf8)
            Refuse(catalogue, *parse.FirstNotUtf8, kNotUtf8);
        RefuseRepeated(catalogue);
        return catalogue;
    }
    // A file in another charset is read as gettext reads it: converted first. Such a charset keeps ASCII as it is,
    // so the header was found as well before the conversion, and the lines stay the same.
    std::string utf8;
    bool marksBad = false;
    if (!FileToUtf8(bytes, charset, utf8, marksBad)) {
        Refuse(catalogue, header->Line,
               "文字コード " + charset + " の PO ファイルは読めません（UTF-8 で保存してください）");
        return catalogue;
    }
    PoParse again = ParsePoText(utf8);
    PoCatalogue converted = std::move(again.Catalogue);
    if (again.FirstNotUtf8)
        Refuse(converted, *again.FirstNotUtf8, kNotUtf8);
    // Its texts are UTF-8 now, and the header says so.
    for (PoUnit& unit : converted.Units)
        if (unit.IsHeader()) {
            if (const auto [at, size] =
                    unit.Strings.empty() ? std::pair(std::string::npos, std::size_t{0}) : CharsetPlace(unit.Strings[0]);
                at != std::string::npos)
                unit.Strings[0].replace(at, size, "UTF-8");
            break;
        }
    if (marksBad)
        if (const std::optional<long long> line = FirstUnitWhere(
                converted, [](const std::string& text) { return text.find("\uFFFD") != std::string::npos; }))
            Refuse(converted, *line, "文字コード " + charset + " として読めないバイトがあります");
    RefuseRepeated(converted);
    return converted;
}

void AppendPoEscaped(std::string& out, std::string_view text) {
    const auto plain = [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != '\\' && c != '"'; };
    AppendEscapedRuns(out, text, plain, [&out](char c) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\v':
            out += "\\v";
            break;
        default: // another control byte, as octal, so that no reader meets it raw
            out += '\\';
            out += static_cast<char>('0' + ((c >> 6) & 7));
            out += static_cast<char>('0' + ((c >> 3) & 7));
            out += static_cast<char>('0' + (c & 7));
        }
    });
}

namespace {

// Reads the digits at `at`, if any, as a number (0 where none); true where a '$' follows them, which is then
// passed over: the digits number an argument.
bool Digits(std::string_view text, std::size_t& at, std::size_t& number) {
    number = 0;
    const std::size_t begin = at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        number = std::min<std::size_t>(number * 10 + static_cast<std::size_t>(text[at] - '0'), 1000);
    if (at > begin && at < text.size() && text[at] == '$') {
        ++at;
        return true;
    }
    return false;
}

} // namespace

bool IsCFormat(std::string_view text) {
    std::size_t at = text.find('%');
    if (at == std::string_view::npos)
        return false;
    std::size_t unnumbered = 0;
    std::vector<bool> numbered; // the arguments named by number
    // A '*' or a conversion takes an argument: its number, or none.
    auto take = [&](std::size_t number) {
        if (number == 0) {
            ++unnumbered;
            return;
        }
        if (numbered.size() < number)
            numbered.resize(number);
        numbered[number - 1] = true;
    };
    for (; at != std::string_view::npos; at = text.find('%', at)) {
        ++at;
        if (at < text.size() && text[at] == '%') {
            ++at;
            continue;
        }
        std::size_t number = 0;
        std::size_t argument = 0;
        const std::size_t begin = at;
        if (!Digits(text, at, argument)) {
            at = begin; // a width, read below
            argument = 0;
        }
        for (; at < text.size() && std::string_view("-+#0'I ").find(text[at]) != std::string_view::npos; ++at)
            if (text[at] == ' ')
                return false;                  // "50% off": prose far more often than a format
        for (int part = 0; part < 2; ++part) { // the width, then the precision
            if (part == 1) {
                if (at >= text.size() || text[at] != '.')
                    break;
                ++at;
            }
            if (at < text.size() && text[at] == '*') {
                ++at;
                Digits(text, at, number) ? take(number) : take(0);
            } else {
                Digits(text, at, number);
            }
        }
        while (at < text.size() && std::string_view("hlLqjzZt").find(text[at]) != std::string_view::npos)
            ++at;
        if (at >= text.size())
            return false;
        const char conversion = text[at++];
        if (conversion == 'm')
            continue; // glibc's strerror(errno): no argument
        if (std::string_view("diouxXeEfFgGaAcCsSpn").find(conversion) == std::string_view::npos)
            return false;
        take(argument);
    }
    if (!numbered.empty())
        return unnumbered == 0 && std::find(numbered.begin(), numbered.end(), false) == numbered.end();
    return true;
}

void AppendPoUnit(std::string& out, const PoUnit& unit) {
    const auto line = [&out](std::string_view mark, std::string_view text) {
        out += mark;
        out += text;
        out += '\n';
    };
    for (const std::string& c : unit.TranslatorComments)
        line(c.empty() ? "#" : "# ", c);
    for (const std::string& c : unit.ExtractedComments)
        line("#. ", c);
    for (const std::string& r : unit.References)
        line("#: ", r);
    if (!unit.Flags.empty()) {
        out += "#,";
        for (std::size_t i = 0; i < unit.Flags.size(); ++i) {
            out += i == 0 ? " " : ", ";
            out += unit.Flags[i];
        }
        out += '\n';
    }
    const std::string_view previous = unit.Obsolete ? "#~| " : "#| ";
    if (unit.PreviousContext)
        AppendPoString(out, previous, "msgctxt", *unit.PreviousContext);
    if (unit.PreviousId)
        AppendPoString(out, previous, "msgid", *unit.PreviousId);
    if (unit.PreviousIdPlural)
        AppendPoString(out, previous, "msgid_plural", *unit.PreviousIdPlural);
    const std::string_view prefix = unit.Obsolete ? "#~ " : "";
    if (unit.Context)
        AppendPoString(out, prefix, "msgctxt", *unit.Context);
    AppendPoString(out, prefix, "msgid", unit.Id);
    if (unit.IdPlural) {
        AppendPoString(out, prefix, "msgid_plural", *unit.IdPlural);
        for (std::size_t i = 0; i < std::max<std::size_t>(unit.Strings.size(), 1); ++i)
            AppendPoString(out, prefix, "msgstr[" + std::to_string(i) + "]",
                           i < unit.Strings.size() ? std::string_view(unit.Strings[i]) : std::string_view());
    } else {
        AppendPoString(out, prefix, "msgstr", unit.Strings.empty() ? std::string_view() : unit.Strings[0]);
    }
    out += '\n';
}

} // namespace exchange
