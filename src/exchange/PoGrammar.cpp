#include "PoGrammar.h"

#include "CsvReader.h"

#include <algorithm>
#include <optional>

namespace exchange {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The characters that gettext's lexer passes over between tokens, the line break but one.
constexpr std::string_view kSpace = " \t\r\f\v";

std::string_view Trim(std::string_view s) {
    const std::size_t begin = s.find_first_not_of(kSpace);
    if (begin == std::string_view::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(kSpace) + 1 - begin);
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
        while (!comment.text.empty() && comment.text.back() == '\r')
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

    // gettext takes a unit only whole in #~ lines or whole out of them.
    bool SameMark(const Lexeme& token) {
        if (!unit_.begun || token.obsolete == unit_.unit.Obsolete)
            return true;
        Fail(token.line, "#~ の付いた行と付いていない行が一つのメッセージに混じっています");
        return false;
    }

    // A string for the unit's current keyword; a "#|" string for a previous one.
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
            // Flags are words between commas and spaces, as gettext reads them.
            static constexpr std::string_view kBetween = ", \t\r\f\v";
            for (std::size_t at = text.find_first_not_of(kBetween, 1); at != std::string_view::npos;) {
                const std::size_t end = std::min(text.find_first_of(kBetween, at), text.size());
                u.Flags.emplace_back(text.substr(at, end - at));
                at = text.find_first_not_of(kBetween, end);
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

} // namespace

PoParse ParsePoText(std::string_view bytes) {
    PoParser parser(bytes);
    PoParse parse;
    parse.Catalogue = parser.Parse();
    parse.FirstNotUtf8 = parser.FirstNotUtf8();
    return parse;
}

} // namespace exchange
