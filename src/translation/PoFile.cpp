#include "PoFile.h"

#include "CsvReader.h"
#include "EscapedRuns.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace translation {

bool PoUnit::Fuzzy() const noexcept {
    return std::find(Flags.begin(), Flags.end(), "fuzzy") != Flags.end();
}

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends the strings of `s` ("..." "..." up to the end of the line) to `out`; false where they are no PO
// strings.
bool AppendStrings(std::string_view s, std::string& out) {
    s = TrimLeft(s);
    if (s.empty())
        return false;
    while (!s.empty()) {
        if (s.front() != '"')
            return false;
        std::size_t i = 1;
        for (;;) {
            if (i >= s.size())
                return false; // never closed
            const char c = s[i];
            if (c == '"')
                break;
            if (c != '\\') {
                out += c;
                ++i;
                continue;
            }
            if (++i >= s.size())
                return false;
            const char e = s[i++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case '\\':
            case '"':
            case '\'':
            case '?':
                out += e;
                break;
            case 'x': {
                int value = 0;
                std::size_t digits = 0;
                for (int h; i < s.size() && (h = HexValue(s[i])) >= 0; ++i, ++digits)
                    value = (value * 16 + h) & 0xFF;
                if (digits == 0)
                    return false;
                out += static_cast<char>(value);
                break;
            }
            default:
                if (!IsOctal(e))
                    return false;
                int value = e - '0';
                for (int k = 0; k < 2 && i < s.size() && IsOctal(s[i]); ++k, ++i)
                    value = value * 8 + (s[i] - '0');
                out += static_cast<char>(value & 0xFF);
            }
        }
        s = TrimLeft(s.substr(i + 1));
    }
    return true;
}

// The charset that a header's Content-Type names, or empty.
std::string HeaderCharset(std::string_view header) {
    std::string lower(header);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::size_t at = lower.find("charset=");
    if (at == std::string::npos)
        return {};
    std::size_t end = at + 8;
    // In a file's bytes the value ends at the escape \n or the closing quotation mark.
    while (end < header.size() && std::string_view("\n; \t\\\"").find(header[end]) == std::string_view::npos)
        ++end;
    return std::string(header.substr(at + 8, end - at - 8));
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

class PoParser {
public:
    explicit PoParser(std::string_view bytes) : bytes_(bytes) {
        if (StartsWith(bytes_, "\xEF\xBB\xBF"))
            bytes_.remove_prefix(3);
    }

    PoCatalogue Parse() {
        std::size_t pos = 0;
        while (pos < bytes_.size() && !catalogue_.ErrorLine) {
            std::size_t end = bytes_.find('\n', pos);
            if (end == std::string_view::npos)
                end = bytes_.size();
            std::string_view line = bytes_.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            ++lineNumber_;
            // Read as it is: whether the bytes are text depends on the header's charset, known at the end.
            if (!firstInvalid_ && !IsValidUtf8(line))
                firstInvalid_ = lineNumber_;
            Line(line);
            pos = end + 1;
        }
        if (!catalogue_.ErrorLine) {
            if (state_ == State::Str)
                Finish();
            else if (state_ != State::None)
                Fail("msgstr がありません");
        }
        return std::move(catalogue_);
    }

private:
    enum class State { None, Comments, Ctxt, Id, Plural, Str };

    void Fail(std::string message) {
        if (catalogue_.ErrorLine)
            return;
        catalogue_.ErrorLine = lineNumber_;
        catalogue_.Error = std::move(message);
    }

    void Finish() {
        catalogue_.Units.push_back(std::move(unit_));
        unit_ = PoUnit();
        state_ = State::None;
        target_ = nullptr;
    }

    // A comment or a previous text: it belongs to the next unit.
    bool BeforeUnit() {
        if (state_ == State::Str)
            Finish();
        if (state_ != State::None && state_ != State::Comments) {
            Fail("msgstr がありません");
            return false;
        }
        state_ = State::Comments;
        return true;
    }

    void Line(std::string_view line) {
        const std::string_view trimmed = TrimLeft(line);
        if (trimmed.empty()) {
            if (state_ == State::Str)
                Finish();
            return;
        }
        if (trimmed.front() == '#') {
            Comment(trimmed);
            return;
        }
        Keyword(trimmed, false);
    }

    void Comment(std::string_view line) {
        if (StartsWith(line, "#~")) {
            std::string_view rest = line.substr(2);
            if (StartsWith(rest, "|")) {
                Previous(TrimLeft(rest.substr(1)));
                return;
            }
            rest = TrimLeft(rest);
            if (rest.empty())
                return;
            Keyword(rest, true);
            return;
        }
        if (StartsWith(line, "#|")) {
            Previous(TrimLeft(line.substr(2)));
            return;
        }
        if (!BeforeUnit())
            return;
        previousTarget_ = nullptr;
        if (StartsWith(line, "#,")) {
            std::string_view flags = line.substr(2);
            while (!flags.empty()) {
                const std::size_t comma = flags.find(',');
                const std::string_view flag = Trim(flags.substr(0, comma));
                if (!flag.empty())
                    unit_.Flags.emplace_back(flag);
                if (comma == std::string_view::npos)
                    break;
                flags.remove_prefix(comma + 1);
            }
        } else if (StartsWith(line, "#.")) {
            unit_.ExtractedComments.emplace_back(TrimLeft(line.substr(2)));
        } else if (StartsWith(line, "#:")) {
            unit_.References.emplace_back(TrimLeft(line.substr(2)));
        } else {
            std::string_view text = line.substr(1);
            if (StartsWith(text, " "))
                text.remove_prefix(1);
            unit_.TranslatorComments.emplace_back(text);
        }
    }

    void Previous(std::string_view rest) {
        if (!BeforeUnit())
            return;
        std::optional<std::string>* target = nullptr;
        if (StartsWith(rest, "msgctxt"))
            target = &unit_.PreviousContext, rest.remove_prefix(7);
        else if (StartsWith(rest, "msgid_plural"))
            target = &unit_.PreviousIdPlural, rest.remove_prefix(12);
        else if (StartsWith(rest, "msgid"))
            target = &unit_.PreviousId, rest.remove_prefix(5);
        else if (StartsWith(rest, "\"") && previousTarget_)
            target = previousTarget_;
        if (!target) {
            Fail("#| の行として読めません");
            return;
        }
        if (target != previousTarget_)
            target->emplace();
        if (!AppendStrings(rest, **target))
            Fail("文字列として読めません");
        previousTarget_ = target;
    }

    void Keyword(std::string_view line, bool obsolete) {
        if (line.front() == '"') {
            if (!target_ || obsolete != unit_.Obsolete) {
                Fail("文字列の前にキーワードがありません");
                return;
            }
            if (!AppendStrings(line, *target_))
                Fail("文字列として読めません");
            return;
        }
        auto begin = [&](State next) {
            if (state_ == State::Str)
                Finish();
            if (state_ == State::None || state_ == State::Comments) {
                unit_.Line = lineNumber_;
                unit_.Obsolete = obsolete;
            }
            state_ = next;
        };
        std::string_view rest;
        if (StartsWith(line, "msgctxt") && !StartsWith(line, "msgctxt_")) {
            if (state_ != State::None && state_ != State::Comments && state_ != State::Str)
                return Fail("msgstr がありません");
            begin(State::Ctxt);
            target_ = &unit_.Context.emplace();
            rest = line.substr(7);
        } else if (StartsWith(line, "msgid_plural")) {
            if (state_ != State::Id)
                return Fail("msgid_plural の前に msgid がありません");
            state_ = State::Plural;
            target_ = &unit_.IdPlural.emplace();
            rest = line.substr(12);
        } else if (StartsWith(line, "msgid")) {
            if (state_ == State::Id || state_ == State::Plural)
                return Fail("msgstr がありません");
            begin(State::Id);
            target_ = &unit_.Id;
            rest = line.substr(5);
        } else if (StartsWith(line, "msgstr")) {
            rest = line.substr(6);
            const bool indexed = StartsWith(rest, "[");
            if (state_ != State::Id && state_ != State::Plural && !(state_ == State::Str && indexed))
                return Fail("msgstr の前に msgid がありません");
            if (indexed != (unit_.IdPlural.has_value()))
                return Fail(indexed ? "msgid_plural のない msgstr[N] です" : "msgid_plural には msgstr[N] が要ります");
            if (indexed) {
                const std::size_t close = rest.find(']');
                std::size_t index = 0;
                if (close == std::string_view::npos || close == 1)
                    return Fail("msgstr[N] として読めません");
                for (std::size_t k = 1; k < close; ++k) {
                    if (rest[k] < '0' || rest[k] > '9' || index > 1000)
                        return Fail("msgstr[N] として読めません");
                    index = index * 10 + static_cast<std::size_t>(rest[k] - '0');
                }
                if (index != unit_.Strings.size())
                    return Fail("msgstr[N] の番号が順になっていません");
                rest = rest.substr(close + 1);
            }
            state_ = State::Str;
            target_ = &unit_.Strings.emplace_back();
        } else {
            return Fail("PO の行として読めません");
        }
        if (rest.empty() || (rest.front() != ' ' && rest.front() != '\t' && rest.front() != '"'))
            return Fail("PO の行として読めません");
        if (!AppendStrings(rest, *target_))
            Fail("文字列として読めません");
    }

public:
    // The first line that is no valid UTF-8, if any.
    std::optional<long long> FirstInvalid() const noexcept { return firstInvalid_; }

private:
    std::string_view bytes_;
    PoCatalogue catalogue_;
    std::optional<long long> firstInvalid_;
    PoUnit unit_;
    State state_ = State::None;
    std::string* target_ = nullptr; // the string that a line of "..." continues
    std::optional<std::string>* previousTarget_ = nullptr;
    long long lineNumber_ = 0;
};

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

// The line of the first unit whose strings are no valid UTF-8 (an escape such as \xAA makes any byte), or none.
std::optional<long long> FirstUnitNotUtf8(const PoCatalogue& catalogue) {
    auto valid = [](const std::optional<std::string>& text) { return !text || IsValidUtf8(*text); };
    for (const PoUnit& unit : catalogue.Units) {
        bool ok = valid(unit.Context) && IsValidUtf8(unit.Id) && valid(unit.IdPlural) && valid(unit.PreviousContext) &&
                  valid(unit.PreviousId) && valid(unit.PreviousIdPlural);
        for (const std::string& text : unit.Strings)
            ok = ok && IsValidUtf8(text);
        if (!ok)
            return unit.Line;
    }
    return std::nullopt;
}

} // namespace

PoCatalogue ReadPo(std::string_view bytes) {
    PoParser parser(bytes);
    PoCatalogue catalogue = parser.Parse();
    const auto header = std::find_if(catalogue.Units.begin(), catalogue.Units.end(),
                                     [](const PoUnit& unit) { return unit.IsHeader(); });
    const std::string charset =
        header == catalogue.Units.end() || header->Strings.empty() ? std::string() : HeaderCharset(header->Strings[0]);
    auto refuse = [&catalogue](long long line, std::string message) {
        if (!catalogue.ErrorLine || line < *catalogue.ErrorLine) {
            catalogue.ErrorLine = line;
            catalogue.Error = std::move(message);
        }
        return std::move(catalogue);
    };
    if (IsUtf8Charset(charset)) {
        if (parser.FirstInvalid())
            return refuse(*parser.FirstInvalid(), "UTF-8 として読めない文字があります");
        if (const std::optional<long long> line = FirstUnitNotUtf8(catalogue))
            return refuse(*line, "UTF-8 として読めない文字があります");
        return catalogue;
    }
    // A file in another charset is read as gettext reads it: converted first. Such a charset keeps ASCII as it is,
    // so the header was found as well before the conversion, and the lines stay the same.
    std::string utf8;
    if (!ToUtf8(bytes, charset, utf8))
        return refuse(header->Line,
                      "文字コード " + charset + " の PO ファイルは読めません（UTF-8 で保存してください）");
    PoParser again(utf8);
    PoCatalogue converted = again.Parse();
    // Its texts are UTF-8 now, and the header says so.
    for (PoUnit& unit : converted.Units)
        if (unit.IsHeader()) {
            const std::string named = "charset=" + charset;
            if (const std::size_t at = unit.Strings.empty() ? std::string::npos : unit.Strings[0].find(named);
                at != std::string::npos)
                unit.Strings[0].replace(at, named.size(), "charset=UTF-8");
            break;
        }
    if (const std::optional<long long> line = FirstUnitNotUtf8(converted))
        if (!converted.ErrorLine || *line < *converted.ErrorLine) {
            converted.ErrorLine = line;
            converted.Error = "UTF-8 として読めない文字があります";
        }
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

} // namespace translation
