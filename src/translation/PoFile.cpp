#include "PoFile.h"

#include "CsvReader.h"
#include "EscapedRuns.h"

#include "AnsiCodePage.h"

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

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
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

bool IsWordStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool IsWordPart(char c) {
    return IsWordStart(c) || (c >= '0' && c <= '9');
}

enum class Token { End, Comment, Msgctxt, Msgid, MsgidPlural, Msgstr, String, Open, Close, Number, Domain, Unknown };

struct Lexeme {
    Token kind = Token::End;
    long long line = 0;
    bool obsolete = false;  // on a line begun by #~
    bool previous = false;  // on a line begun by #| or #~|
    std::string_view text;  // a comment's text after its '#', a keyword nobody knows
    std::size_t number = 0; // a Number, up to a bound past any plural form's index
};

// gettext's lexer: PO text is a stream of tokens, not of lines. Spaces, tabs, CR, FF and VT separate them; a line
// break ends a #~ or #| mark; '#' starts a comment to the line's end unless ~ or | follows it.
class PoLexer {
public:
    explicit PoLexer(std::string_view bytes) : bytes_(bytes) {}

    long long LineNumber() const noexcept { return line_; }
    // The first line with a string whose bytes are no UTF-8, if any.
    std::optional<long long> FirstNotUtf8() const noexcept { return firstNotUtf8_; }

    Lexeme Next() {
        for (;;) {
            if (pos_ >= bytes_.size())
                return Make(Token::End);
            const char c = bytes_[pos_];
            switch (c) {
            case '\n':
                ++line_;
                obsolete_ = previous_ = false;
                [[fallthrough]];
            case ' ':
            case '\t':
            case '\r':
            case '\f':
            case '\v':
                ++pos_;
                continue;
            case '#':
                ++pos_;
                if (At('~')) {
                    ++pos_;
                    obsolete_ = true;
                    if (At('|'))
                        ++pos_, previous_ = true;
                    continue;
                }
                if (At('|')) {
                    ++pos_;
                    previous_ = true;
                    continue;
                }
                return CommentToLineEnd();
            case '"':
                return Make(Token::String); // the caller reads it with TakeString
            case '[':
                ++pos_;
                return Make(Token::Open);
            case ']':
                ++pos_;
                return Make(Token::Close);
            default:
                break;
            }
            if (c >= '0' && c <= '9') {
                Lexeme number = Make(Token::Number);
                for (; pos_ < bytes_.size() && bytes_[pos_] >= '0' && bytes_[pos_] <= '9'; ++pos_)
                    number.number = std::min<std::size_t>(
                        number.number * 10 + static_cast<std::size_t>(bytes_[pos_] - '0'), 1u << 20);
                return number;
            }
            if (!IsWordStart(c)) {
                ++pos_;
                return Make(Token::Unknown);
            }
            const std::size_t begin = pos_;
            while (pos_ < bytes_.size() && IsWordPart(bytes_[pos_]))
                ++pos_;
            Lexeme word = Make(Token::Unknown);
            word.text = bytes_.substr(begin, pos_ - begin);
            if (word.text == "msgctxt")
                word.kind = Token::Msgctxt;
            else if (word.text == "msgid")
                word.kind = Token::Msgid;
            else if (word.text == "msgid_plural")
                word.kind = Token::MsgidPlural;
            else if (word.text == "msgstr")
                word.kind = Token::Msgstr;
            else if (word.text == "domain")
                word.kind = Token::Domain;
            return word;
        }
    }

    // Reads the string that Next() found, its escapes made into the bytes they stand for, behind what `out` holds;
    // an error message where gettext's lexer would refuse it. A NUL byte ends the string's text, as it does in
    // gettext, whose strings are C strings; the rest up to the closing mark is passed over.
    std::optional<std::string_view> TakeString(std::string& out) {
        ++pos_; // the opening mark
        const std::size_t start = out.size();
        bool cut = false;
        for (;;) {
            std::size_t run = pos_;
            while (run < bytes_.size() && bytes_[run] != '"' && bytes_[run] != '\\' && bytes_[run] != '\n' &&
                   bytes_[run] != '\0')
                ++run;
            if (!cut)
                out.append(bytes_.data() + pos_, run - pos_);
            pos_ = run;
            if (pos_ >= bytes_.size())
                return "文字列がファイルの終わりまで閉じていません";
            const char c = bytes_[pos_++];
            if (c == '"') {
                // Whether the file's bytes are text depends on the header's charset, known at the end. The bytes
                // that escapes make count too (gettext takes \xAA, but the texts read here are UTF-8).
                if (!firstNotUtf8_ && !IsValidUtf8(std::string_view(out).substr(start)))
                    firstNotUtf8_ = line_;
                return std::nullopt;
            }
            if (c == '\n') {
                --pos_;
                return "文字列が行の終わりで閉じていません";
            }
            int value = 0;
            if (c == '\\') {
                value = Escape();
                if (value < 0)
                    return "使えないエスケープがあります（\\n \\t \\r \\a \\b \\f \\v \\\\ \\\" \\8進 \\x16進 のみ）";
            }
            cut = cut || value == 0;
            if (!cut)
                out += static_cast<char>(value);
        }
    }

private:
    bool At(char c) const noexcept { return pos_ < bytes_.size() && bytes_[pos_] == c; }

    Lexeme Make(Token kind) const noexcept {
        Lexeme lexeme;
        lexeme.kind = kind;
        lexeme.line = line_;
        lexeme.obsolete = obsolete_;
        lexeme.previous = previous_;
        return lexeme;
    }

    Lexeme CommentToLineEnd() {
        Lexeme comment = Make(Token::Comment);
        std::size_t end = bytes_.find('\n', pos_);
        if (end == std::string_view::npos)
            end = bytes_.size();
        comment.text = bytes_.substr(pos_, end - pos_);
        if (!comment.text.empty() && comment.text.back() == '\r')
            comment.text.remove_suffix(1);
        pos_ = end;
        return comment;
    }

    // The byte that the escape after a backslash stands for, or -1 where msgfmt knows no such escape (\' \? \e
    // \u are C's or others', not gettext's).
    int Escape() {
        if (pos_ >= bytes_.size())
            return -1;
        const char e = bytes_[pos_++];
        switch (e) {
        case 'n':
            return '\n';
        case 't':
            return '\t';
        case 'r':
            return '\r';
        case 'a':
            return '\a';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'v':
            return '\v';
        case '\\':
        case '"':
            return e;
        case 'x': {
            // As many hex digits as follow, the value cut to a byte.
            int value = 0;
            std::size_t digits = 0;
            for (int h; pos_ < bytes_.size() && (h = HexValue(bytes_[pos_])) >= 0; ++pos_, ++digits)
                value = (value * 16 + h) & 0xFF;
            return digits == 0 ? -1 : value;
        }
        default:
            if (!IsOctal(e))
                return -1;
            int value = e - '0';
            for (int k = 0; k < 2 && pos_ < bytes_.size() && IsOctal(bytes_[pos_]); ++k, ++pos_)
                value = value * 8 + (bytes_[pos_] - '0');
            return value & 0xFF;
        }
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
    long long line_ = 1;
    bool obsolete_ = false;
    bool previous_ = false;
    std::optional<long long> firstNotUtf8_;
};

// Where a unit is in gettext's grammar of a message:
//   [#| [msgctxt S+] msgid S+ [msgid_plural S+]]  [msgctxt S+] msgid S+  (msgstr S+ | msgid_plural S+ (msgstr[N] S+)+)
// each Step the keyword read last; its strings (S+) follow it.
enum class Step { None, PreviousContext, PreviousId, PreviousPlural, Context, Id, Plural, Str, Open, Index };

// All that is known of the unit being read: one value, begun afresh for each unit, so that nothing of one unit
// reaches the next.
struct UnitInProgress {
    PoUnit unit;
    Step step = Step::None;
    bool begun = false;            // a keyword read: the unit's #~ mark is known
    bool hasString = false;        // the keyword of `step` has its first string
    std::string* target = nullptr; // the string that the next string continues
    long long keywordLine = 0;     // the line of the keyword of `step`
};

class PoParser {
public:
    explicit PoParser(std::string_view bytes) : lexer_(bytes) {}

    PoCatalogue Parse() {
        while (!catalogue_.ErrorLine) {
            const Lexeme token = lexer_.Next();
            if (token.kind == Token::End)
                break;
            Take(token);
        }
        if (!catalogue_.ErrorLine)
            AtEnd();
        return std::move(catalogue_);
    }

    std::optional<long long> FirstNotUtf8() const noexcept { return lexer_.FirstNotUtf8(); }

private:
    void Fail(long long line, std::string_view message) {
        if (catalogue_.ErrorLine)
            return;
        catalogue_.ErrorLine = line;
        catalogue_.Error = message;
    }

    void Finish() {
        catalogue_.Units.push_back(std::move(unit_.unit));
        unit_ = UnitInProgress();
    }

    // A string for the unit's current keyword; a "#|" string for a previous one.
    // gettext takes a unit only whole in #~ lines or whole out of them.
    bool SameMark(const Lexeme& token) {
        if (!unit_.begun || token.obsolete == unit_.unit.Obsolete)
            return true;
        Fail(token.line, "#~ の付いた行と付いていない行が一つのメッセージに混じっています");
        return false;
    }

    void String(const Lexeme& token, bool previous) {
        if (!SameMark(token))
            return;
        if (token.previous != previous)
            return Fail(token.line,
                        previous ? "#| の文字列が #| のない行にあります" : "文字列の前に #| が付いています");
        if (const std::optional<std::string_view> error = lexer_.TakeString(*unit_.target))
            return Fail(lexer_.LineNumber(), *error);
        unit_.hasString = true;
    }

    // A keyword begins a part of the unit: its strings go to `target`.
    void Begin(const Lexeme& token, Step step, std::string* target) {
        if (!SameMark(token))
            return;
        if (!unit_.begun) {
            unit_.begun = true;
            unit_.unit.Obsolete = token.obsolete;
        }
        if ((step == Step::Context || step == Step::Id) && unit_.unit.Line == 0)
            unit_.unit.Line = token.line;
        unit_.step = step;
        unit_.keywordLine = token.line;
        unit_.hasString = false;
        unit_.target = target;
    }

    void Take(const Lexeme& token) {
        if (unit_.step != Step::None && unit_.step != Step::Open && unit_.step != Step::Index && !unit_.hasString) {
            if (token.kind == Token::String)
                return String(token, IsPrevious(unit_.step));
            return Fail(token.line, "キーワードの後に文字列がありません");
        }
        PoUnit& u = unit_.unit;
        switch (unit_.step) {
        case Step::None:
            return First(token);
        case Step::PreviousContext:
            if (token.kind == Token::String)
                return String(token, true);
            if (token.kind == Token::Msgid && token.previous)
                return Begin(token, Step::PreviousId, &u.PreviousId.emplace());
            return Fail(token.line, "#| msgctxt の後に #| msgid がありません");
        case Step::PreviousId:
            if (token.kind == Token::MsgidPlural && token.previous)
                return Begin(token, Step::PreviousPlural, &u.PreviousIdPlural.emplace());
            [[fallthrough]];
        case Step::PreviousPlural:
            if (token.kind == Token::String)
                return String(token, true);
            if (token.previous || (token.kind != Token::Msgctxt && token.kind != Token::Msgid))
                return Fail(token.line, "#| の後に msgid がありません");
            return Intro(token);
        case Step::Context:
            if (token.kind == Token::String)
                return String(token, false);
            if (token.kind == Token::Msgid && !token.previous)
                return Begin(token, Step::Id, &u.Id);
            return Fail(token.line, "msgctxt の後に msgid がありません");
        case Step::Id:
            if (token.kind == Token::String)
                return String(token, false);
            if (token.kind == Token::MsgidPlural && !token.previous)
                return Begin(token, Step::Plural, &u.IdPlural.emplace());
            if (token.kind == Token::Msgstr && !token.previous)
                return Msgstr(token);
            return Fail(u.Line, "msgstr がありません");
        case Step::Plural:
            if (token.kind == Token::String)
                return String(token, false);
            if (token.kind == Token::Msgstr && !token.previous)
                return Msgstr(token);
            return Fail(u.Line, "msgid_plural の後に msgstr[N] がありません");
        case Step::Open:
            if (token.kind != Token::Number)
                return Fail(token.line, "msgstr[N] として読めません");
            if (token.number != u.Strings.size())
                return Fail(token.line, u.Strings.empty() ? "最初の msgstr[N] の番号が 0 ではありません"
                                                          : "msgstr[N] の番号が順になっていません");
            unit_.step = Step::Index;
            return;
        case Step::Index:
            if (token.kind != Token::Close)
                return Fail(token.line, "msgstr[N] として読めません");
            return Begin(token, Step::Str, &u.Strings.emplace_back());
        case Step::Str:
            if (token.kind == Token::String && !token.previous)
                return String(token, false);
            if (token.kind == Token::Msgstr && !token.previous && u.IdPlural)
                return Msgstr(token);
            Finish();
            return First(token);
        }
    }

    static bool IsPrevious(Step step) {
        return step == Step::PreviousContext || step == Step::PreviousId || step == Step::PreviousPlural;
    }

    // What may begin a unit: comments, a previous text, msgctxt or msgid.
    void First(const Lexeme& token) {
        PoUnit& u = unit_.unit;
        switch (token.kind) {
        case Token::Comment:
            return Comment(token.text);
        case Token::String:
            return Fail(token.line, token.previous ? "#| の文字列の前に #| msgid などのキーワードがありません"
                                                   : "文字列の前にキーワードがありません");
        case Token::Msgctxt:
        case Token::Msgid:
            if (!token.previous)
                return Intro(token);
            return Begin(token, token.kind == Token::Msgctxt ? Step::PreviousContext : Step::PreviousId,
                         token.kind == Token::Msgctxt ? &u.PreviousContext.emplace() : &u.PreviousId.emplace());
        case Token::MsgidPlural:
            return Fail(token.line, "msgid_plural の前に msgid がありません");
        case Token::Msgstr:
            return Fail(token.line, "msgstr の前に msgid がありません");
        case Token::Domain:
            return Fail(token.line, "domain の行は読めません");
        default:
            return Fail(token.line, "PO の行として読めません");
        }
    }

    void Intro(const Lexeme& token) {
        if (token.kind == Token::Msgctxt)
            Begin(token, Step::Context, &unit_.unit.Context.emplace());
        else
            Begin(token, Step::Id, &unit_.unit.Id);
    }

    // msgstr, or the first or next msgstr[N]: its '[' decides which.
    void Msgstr(const Lexeme& token) {
        if (!SameMark(token))
            return;
        const Lexeme next = lexer_.Next();
        if (next.kind == Token::Open) {
            if (!unit_.unit.IdPlural)
                return Fail(next.line, "msgid_plural のない msgstr[N] です");
            unit_.step = Step::Open;
            return;
        }
        if (unit_.unit.IdPlural)
            return Fail(token.line, "msgid_plural には msgstr[N] が要ります");
        Begin(token, Step::Str, &unit_.unit.Strings.emplace_back());
        if (next.kind != Token::String)
            return Fail(next.line, "キーワードの後に文字列がありません");
        Take(next);
    }

    void Comment(std::string_view text) {
        PoUnit& u = unit_.unit;
        if (StartsWith(text, ",")) {
            std::string_view flags = text.substr(1);
            while (!flags.empty()) {
                const std::size_t comma = flags.find(',');
                const std::string_view flag = Trim(flags.substr(0, comma));
                if (!flag.empty())
                    u.Flags.emplace_back(flag);
                if (comma == std::string_view::npos)
                    break;
                flags.remove_prefix(comma + 1);
            }
        } else if (StartsWith(text, ".")) {
            u.ExtractedComments.emplace_back(Trim(text.substr(1)));
        } else if (StartsWith(text, ":")) {
            u.References.emplace_back(Trim(text.substr(1)));
        } else {
            if (StartsWith(text, " "))
                text.remove_prefix(1);
            u.TranslatorComments.emplace_back(text);
        }
    }

    void AtEnd() {
        const long long line = unit_.keywordLine;
        switch (unit_.step) {
        case Step::None:
            return; // comments after the last unit belong to none; gettext passes over them
        case Step::Str:
            if (unit_.hasString)
                return Finish();
            break;
        case Step::Id:
            if (unit_.hasString)
                return Fail(unit_.unit.Line, "msgstr がありません");
            break;
        case Step::Plural:
            if (unit_.hasString)
                return Fail(unit_.unit.Line, "msgid_plural の後に msgstr[N] がありません");
            break;
        case Step::Context:
            if (unit_.hasString)
                return Fail(line, "msgctxt の後に msgid がありません");
            break;
        case Step::PreviousContext:
        case Step::PreviousId:
        case Step::PreviousPlural:
            if (unit_.hasString)
                return Fail(line, "#| の後に msgid がありません");
            break;
        case Step::Open:
        case Step::Index:
            return Fail(line, "msgstr[N] として読めません");
        }
        Fail(line, "キーワードの後に文字列がありません");
    }

    PoLexer lexer_;
    PoCatalogue catalogue_;
    UnitInProgress unit_;
};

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

// The line of the first unit that repeats an earlier one's msgctxt and msgid (obsolete units too), or none: msgfmt
// and msgcat refuse such a file. Hashes sorted side by side rather than a set of a node per unit: a million units
// cost a sort of 16-byte pairs.
std::optional<long long> FirstRepeated(const std::vector<PoUnit>& units) {
    const std::hash<std::string_view> hash;
    std::vector<std::pair<std::size_t, std::size_t>> keys(units.size()); // hash, index
    for (std::size_t i = 0; i < units.size(); ++i) {
        const PoUnit& u = units[i];
        keys[i] = {hash(u.Id) * 31 + (u.Context ? hash(*u.Context) + 1 : 0), i};
    }
    std::sort(keys.begin(), keys.end());
    std::optional<std::size_t> first;
    for (std::size_t k = 0; k < keys.size();) {
        std::size_t end = k + 1;
        while (end < keys.size() && keys[end].first == keys[k].first)
            ++end;
        for (std::size_t i = k; i + 1 < end; ++i) // in file order within one hash
            for (std::size_t j = i + 1; j < end; ++j) {
                const PoUnit& a = units[keys[i].second];
                const PoUnit& b = units[keys[j].second];
                if (a.Id == b.Id && a.Context == b.Context && (!first || keys[j].second < *first))
                    first = keys[j].second;
            }
        k = end;
    }
    return first ? std::optional<long long>(units[*first].Line) : std::nullopt;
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
    if (const std::optional<long long> line = FirstRepeated(catalogue.Units))
        Refuse(catalogue, *line, "同じ msgctxt と msgid のメッセージが前にもあります");
}

} // namespace

PoCatalogue ReadPo(std::string_view bytes) {
    PoCatalogue catalogue;
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        // gettext reads the mark as a syntax error; editors that write one can save without it.
        Refuse(catalogue, 1, "BOM の付いた PO ファイルは gettext が読めません（BOM なしの UTF-8 で保存してください）");
        return catalogue;
    }
    PoParser parser(bytes);
    catalogue = parser.Parse();
    const auto header = std::find_if(catalogue.Units.begin(), catalogue.Units.end(),
                                     [](const PoUnit& unit) { return unit.IsHeader(); });
    const std::string charset =
        header == catalogue.Units.end() || header->Strings.empty() ? std::string() : HeaderCharset(header->Strings[0]);
    if (IsUtf8Charset(charset)) {
        if (parser.FirstNotUtf8())
            Refuse(catalogue, *parser.FirstNotUtf8(), kNotUtf8);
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
    PoParser again(utf8);
    PoCatalogue converted = again.Parse();
    if (again.FirstNotUtf8())
        Refuse(converted, *again.FirstNotUtf8(), kNotUtf8);
    // Its texts are UTF-8 now, and the header says so.
    for (PoUnit& unit : converted.Units)
        if (unit.IsHeader()) {
            const std::string named = "charset=" + charset;
            if (const std::size_t at = unit.Strings.empty() ? std::string::npos : unit.Strings[0].find(named);
                at != std::string::npos)
                unit.Strings[0].replace(at, named.size(), "charset=UTF-8");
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

} // namespace translation
