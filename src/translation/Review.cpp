#include "Review.h"

#include "AnsiCodePage.h"
#include "Conversions.h"
#include "LocaleKey.h"
#include "NameIndex.h"
#include "Suggest.h"
#include "Tags.h"
#include "TranslationPairs.h"
#include "Utf8.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace translation {

struct TokenRules::Pattern {
    std::unique_ptr<icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher; // reset for each text
};

namespace {

using Kind = ReviewFinding::Kind;

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// "{0}", "{name}", "{0:N2}", "{1,-8}".
std::size_t PlaceholderEnd(std::u16string_view t, std::size_t i) {
    std::size_t j = i + 1;
    while (j < t.size() && (IsLetter(t[j]) || IsDigit(t[j]) || t[j] == u'_'))
        ++j;
    if (j == i + 1 || j >= t.size())
        return 0;
    if (t[j] == u':' || t[j] == u',')
        while (j < t.size() && t[j] != u'}' && t[j] != u'{')
            ++j;
    return j < t.size() && t[j] == u'}' ? j + 1 : 0;
}

// The built-in token at t[i]: its kind and length, 0 for none.
std::pair<TextToken::Kind, std::size_t> BuiltInToken(std::u16string_view t, std::size_t i) {
    using TK = TextToken::Kind;
    const char16_t c = t[i];
    if (c == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n')
        return {TK::LineBreak, 2};
    if (c == u'\r' || c == u'\n')
        return {TK::LineBreak, 1};
    if (c < 0x20)
        return {TK::Other, 1};
    switch (c) {
    case u'%':
        return {TK::Conversion, ConversionLength(t, i)};
    case u'{': {
        const std::size_t end = PlaceholderEnd(t, i);
        return {TK::Other, end == 0 ? 0 : end - i};
    }
    case u'<':
        if (const std::size_t length = TagLength(t, i))
            return {TK::Tag, length};
        return {TK::BracketedText, BracketedTextLength(t, i)};
    case u'\\':
        if (i + 1 < t.size() && t[i + 1] == u'n')
            return {TK::LineBreak, 2};
        return {TK::Other, i + 1 < t.size() && t[i + 1] > 0x20 && t[i + 1] < 0x7F ? 2u : 0u};
    default:
        return {TK::Other, 0};
    }
}

// Whether a text may hold a built-in token or a leading or trailing space; false proves it holds none. A walk over
// its characters, skipping the second bytes of double-byte ones (that of 表 is a backslash), spares the decoding of
// most texts.
bool MayHoldTokensOrSpaces(std::string_view bytes) {
    if (bytes.empty())
        return false;
    if (bytes.front() == ' ' || bytes.back() == ' ' || bytes.starts_with("\x81\x40"))
        return true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (strio::ansi::IsLeadByte(c) && i + 1 < bytes.size()) {
            if (i + 2 == bytes.size() && c == 0x81 && bytes[i + 1] == '\x40')
                return true; // a full-width space at the end
            ++i;
            continue;
        }
        if (c < 0x20 || c == '%' || c == '{' || c == '<' || c == '\\')
            return true;
    }
    return false;
}

// A token as a finding names it: a control character by its number ("0x0A").
std::string Shown(std::u16string_view token) {
    if (token.size() == 1 && token[0] < 0x20) {
        static const char kHex[] = "0123456789ABCDEF";
        return std::string("0x") + kHex[token[0] >> 4] + kHex[token[0] & 0xF];
    }
    return Utf8(token);
}

std::string Listed(const std::vector<std::u16string_view>& tokens) {
    std::string out;
    for (const std::u16string_view token : tokens)
        out += "「" + Shown(token) + "」";
    return out;
}

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\u3000';
}

std::u16string_view LeadingSpaces(std::u16string_view t) {
    std::size_t n = 0;
    while (n < t.size() && IsSpace(t[n]))
        ++n;
    return t.substr(0, n);
}

std::u16string_view TrailingSpaces(std::u16string_view t) {
    std::size_t n = t.size();
    while (n > 0 && IsSpace(t[n - 1]))
        --n;
    return t.substr(n);
}

} // namespace

std::string_view KindText(ReviewFinding::Kind kind) noexcept {
    switch (kind) {
    case Kind::Missing:
        return "翻訳なし";
    case Kind::UnknownId:
        return "原文なし";
    case Kind::ExtraEntry:
        return "重複";
    case Kind::Untranslated:
        return "未翻訳";
    case Kind::Empty:
        return "空";
    case Kind::Tokens:
        return "トークン";
    case Kind::TwoWays:
        return "訳の揺れ";
    case Kind::Unchanged:
        return "原文のまま";
    case Kind::LeftInJapanese:
        return "訳し残し";
    case Kind::Spaces:
        break;
    }
    return "空白";
}

TokenRules::TokenRules(const std::vector<std::string>& userPatterns) {
    for (const std::string& source : userPatterns) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError where{};
        auto p = std::make_unique<Pattern>();
        p->pattern.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), where, status));
        if (U_SUCCESS(status))
            p->matcher.reset(p->pattern->matcher(status));
        if (U_FAILURE(status))
            throw std::invalid_argument("bad regular expression '" + source + "': " + u_errorName(status));
        patterns_.push_back(std::move(p));
    }
}

TokenRules::~TokenRules() = default;
TokenRules::TokenRules(TokenRules&&) noexcept = default;
TokenRules& TokenRules::operator=(TokenRules&&) noexcept = default;

std::vector<TextToken> TokenRules::Tokens(std::u16string_view text) const {
    using TK = TextToken::Kind;
    // The user's codes first; where two overlap, the one that starts first.
    std::vector<std::pair<std::size_t, std::size_t>> spans; // start, end
    if (!patterns_.empty()) {
        const icu::UnicodeString chars(false, text.data(), static_cast<int32_t>(text.size()));
        for (const std::unique_ptr<Pattern>& p : patterns_) {
            p->matcher->reset(chars);
            UErrorCode status = U_ZERO_ERROR;
            while (p->matcher->find(status) && U_SUCCESS(status)) {
                const auto start = static_cast<std::size_t>(p->matcher->start(status));
                const auto end = static_cast<std::size_t>(p->matcher->end(status));
                if (end > start)
                    spans.emplace_back(start, end);
            }
        }
        std::sort(spans.begin(), spans.end());
    }
    std::vector<TextToken> tokens;
    std::size_t next = 0; // the next user span
    for (std::size_t i = 0; i < text.size();) {
        while (next < spans.size() && spans[next].first < i)
            ++next; // overlaps a token taken before
        if (next < spans.size() && spans[next].first == i) {
            tokens.push_back({TK::Other, i, spans[next].second - i});
            i = spans[next].second;
            continue;
        }
        if (text.substr(i).starts_with(u"%%")) { // a percent sign, no conversion
            i += 2;
            continue;
        }
        auto [kind, length] = BuiltInToken(text, i);
        // A built-in token never runs into a user's code.
        if (length > 0 && next < spans.size() && i + length > spans[next].first)
            length = 0;
        if (length == 0) {
            ++i;
            continue;
        }
        tokens.push_back({kind, i, length});
        if (kind == TK::BracketedText) { // what it holds is read on: "<%s>"
            ++i;
            continue;
        }
        if (kind == TK::Tag) { // the conversions in its attributes are the program's too: <a href="%s">
            for (std::size_t j = i + 1; j < i + length; ++j) {
                if (text.substr(j).starts_with(u"%%")) {
                    ++j;
                } else if (const std::size_t c = text[j] == u'%' ? ConversionLength(text, j) : 0) {
                    tokens.push_back({TK::Conversion, j, c});
                    j += c - 1;
                }
            }
        }
        i += length;
    }
    // One word in angle brackets that is the whole text names a thing ("<unknown>"), as pofilter takes it.
    std::size_t first = 0, last = text.size();
    while (first < last && (text[first] == u' ' || text[first] == u'\u3000'))
        ++first;
    while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\u3000'))
        --last;
    if (tokens.size() == 1 && tokens[0].What == TK::Tag && tokens[0].At == first && tokens[0].Size == last - first &&
        IsBareWord(text.substr(first, last - first)))
        tokens[0].What = TK::BracketedText;
    return tokens;
}

namespace {

// Line breaks: as many of each form ("\n", or the break itself) and, at the start and at the end of the text, as
// many as the original has there.
void CompareLineBreaks(std::u16string_view o, const std::vector<TextToken>& ot, std::u16string_view t,
                       const std::vector<TextToken>& tt, std::vector<std::string>& messages) {
    struct Breaks {
        std::size_t escapes = 0, real = 0, atStart = 0, atEnd = 0;
    };
    auto count = [](std::u16string_view text, const std::vector<TextToken>& tokens) {
        Breaks b;
        std::size_t end = 0; // of the breaks that start the text
        for (const TextToken& token : tokens) {
            if (token.What != TextToken::Kind::LineBreak)
                continue;
            ++(text[token.At] == u'\\' ? b.escapes : b.real);
            if (token.At == end) {
                ++b.atStart;
                end += token.Size;
            }
        }
        std::size_t at = text.size(); // where the breaks that end the text start
        for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
            if (it->What != TextToken::Kind::LineBreak)
                continue;
            if (it->At + it->Size != at)
                break;
            ++b.atEnd;
            at = it->At;
        }
        return b;
    };
    const Breaks ob = count(o, ot);
    const Breaks tb = count(t, tt);
    auto numbers = [](std::size_t inOriginal, std::size_t inTranslation) {
        return "（原文 " + std::to_string(inOriginal) + " 個、訳文 " + std::to_string(inTranslation) + " 個）";
    };
    if (ob.escapes != tb.escapes)
        messages.push_back("改行「\\n」の数が原文と違います" + numbers(ob.escapes, tb.escapes));
    if (ob.real != tb.real)
        messages.push_back("改行文字の数が原文と違います" + numbers(ob.real, tb.real));
    if (ob.escapes != tb.escapes || ob.real != tb.real)
        return;
    if (ob.atStart != tb.atStart)
        messages.push_back("先頭の改行が原文と違います" + numbers(ob.atStart, tb.atStart) +
                           "：原文と同じ数の改行で始めてください");
    if (ob.atEnd != tb.atEnd)
        messages.push_back("末尾の改行が原文と違います" + numbers(ob.atEnd, tb.atEnd) +
                           "：原文と同じ数の改行で終えてください");
}

} // namespace

void CheckTexts(std::string_view original, std::string_view translated, const TokenRules& rules, long long line,
                std::string_view id, std::vector<ReviewFinding>& findings) {
    using TK = TextToken::Kind;
    if (!rules.HasUserPatterns() && !MayHoldTokensOrSpaces(original) && !MayHoldTokensOrSpaces(translated))
        return;
    const std::u16string o = strio::ansi::ToUtf16(original);
    const std::u16string t = strio::ansi::ToUtf16(translated);
    auto add = [&](Kind kind, std::string message) {
        findings.push_back(
            {line, kind, std::string(id), std::string(original), std::string(translated), std::move(message)});
    };
    const std::vector<TextToken> ot = rules.Tokens(o);
    const std::vector<TextToken> tt = rules.Tokens(t);
    auto texts = [](std::u16string_view text, const std::vector<TextToken>& tokens, TK kind) {
        std::vector<std::u16string_view> out;
        for (const TextToken& token : tokens)
            if (token.What == kind)
                out.push_back(text.substr(token.At, token.Size));
        return out;
    };

    std::vector<std::string> messages;
    // A translation that keeps every token in its order keeps their kinds, numbers, arguments and elements, and
    // only where its line breaks stand is left to check: most texts are so, and skip the lists built below.
    const bool sameTokens =
        std::equal(ot.begin(), ot.end(), tt.begin(), tt.end(), [&](const TextToken& a, const TextToken& b) {
            return a.What == b.What && o.substr(a.At, a.Size) == t.substr(b.At, b.Size);
        });
    if (!sameTokens) {
        // Other tokens in kind and number: each of the original's takes one equal token of the translation.
        std::vector<std::u16string_view> missing = texts(o, ot, TK::Other);
        std::vector<std::u16string_view> added = texts(t, tt, TK::Other);
        std::erase_if(missing, [&added](std::u16string_view token) {
            const auto match = std::find(added.begin(), added.end(), token);
            if (match == added.end())
                return false;
            added.erase(match);
            return true;
        });
        if (!missing.empty() || !added.empty()) {
            std::string message = "トークンが原文と違います（";
            if (!missing.empty())
                message += "足りない：" + Listed(missing);
            if (!missing.empty() && !added.empty())
                message += " ";
            if (!added.empty())
                message += "余分：" + Listed(added);
            messages.push_back(message + "）");
        }
        CompareConversions(texts(o, ot, TK::Conversion), texts(t, tt, TK::Conversion), messages);
        CompareTags(texts(o, ot, TK::Tag), texts(o, ot, TK::BracketedText).size(), texts(t, tt, TK::Tag),
                    texts(t, tt, TK::BracketedText).size(), messages);
    }
    CompareLineBreaks(o, ot, t, tt, messages);
    for (std::string& message : messages)
        add(Kind::Tokens, std::move(message));

    if (LeadingSpaces(o) != LeadingSpaces(t))
        add(Kind::Spaces, "先頭の空白が原文と違います");
    if (TrailingSpaces(o) != TrailingSpaces(t))
        add(Kind::Spaces, "末尾の空白が原文と違います");
}

namespace {

bool IsSpaceOrBreak(char16_t c) {
    return c == u' ' || c == u'\u3000' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string_view Trimmed(std::u16string_view t) {
    while (!t.empty() && IsSpaceOrBreak(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && IsSpaceOrBreak(t.back()))
        t.remove_suffix(1);
    return t;
}

char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? c + 32 : c;
}

// Whether a text may start or end with a space or a line break; false proves it does not. A trailing 0x40 after
// 0x81 may be the second byte of a full-width space.
bool MayHaveSpacesAtEnds(std::string_view bytes) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    return space(bytes.front()) || space(bytes.back()) || bytes.starts_with("\x81\x40") || bytes.ends_with("\x81\x40");
}

// Whether two texts of one length may be the same but for letter case: their bytes, ASCII letters in either case.
bool MaybeSameButCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return AsciiLower(static_cast<unsigned char>(x)) == AsciiLower(static_cast<unsigned char>(y));
    });
}

// Whether the translation is written without Japanese letters (WrittenWithoutJapanese). A Japanese or a Chinese
// translation holds them nearly everywhere; an English one only where a phrase was left. The count stops as soon as
// the answer is no: most texts of such a translation hold them.
bool TranslationWithoutJapanese(const strio::StrList& original, const strio::StrList& translation,
                                const TranslationPairs& pairs) {
    constexpr std::size_t kOneIn = 50;
    std::size_t with = 0, without = 0;
    for (std::size_t t = 0; t < translation.size(); ++t) {
        const std::uint32_t o = pairs.OfTranslation[t];
        if (o == TranslationPairs::kNone)
            continue;
        switch (JapaneseUseOf(original[o].Text, translation[t].Text)) {
        case JapaneseUse::Without:
            ++without;
            break;
        case JapaneseUse::With:
            if ((++with - 1) * kOneIn > translation.size())
                return false;
            break;
        case JapaneseUse::NotCounted:
            break;
        }
    }
    return translation::WrittenWithoutJapanese(with, without);
}

// The runs of Japanese letters in a text, each in 「」 (UTF-8).
std::string JapaneseRuns(std::string_view bytes) {
    const std::u16string text = strio::ansi::ToUtf16(bytes);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (end < text.size() && IsJapaneseLetter(text[end]))
            ++end;
        if (end > i)
            out += "「" + Utf8(std::u16string_view(text).substr(i, end - i)) + "」";
        i = end + 1;
    }
    return out;
}

} // namespace

JapaneseUse JapaneseUseOf(std::string_view original, std::string_view translated) {
    if (translated.empty() || translated == original)
        return JapaneseUse::NotCounted;
    return HasJapaneseLetters(translated) ? JapaneseUse::With : JapaneseUse::Without;
}

bool WrittenWithoutJapanese(std::size_t with, std::size_t without) noexcept {
    constexpr std::size_t kOneIn = 50;
    constexpr std::size_t kFewest = 3;
    return with > 0 && without >= kFewest && (with - 1) * kOneIn <= without;
}

bool IsUnchanged(std::string_view original, std::string_view translated, const TokenRules& rules) {
    if (original.empty() || translated.empty())
        return false;
    // Most translations differ at once, and are known so without decoding; the characters decide the others.
    if (!MayHaveSpacesAtEnds(original) && !MayHaveSpacesAtEnds(translated) &&
        (original.size() != translated.size() || !MaybeSameButCase(original, translated)))
        return false;
    const std::u16string o = strio::ansi::ToUtf16(original);
    const std::u16string t = strio::ansi::ToUtf16(translated);
    const std::u16string_view oc = Trimmed(o);
    const std::u16string_view tc = Trimmed(t);
    if (!std::equal(oc.begin(), oc.end(), tc.begin(), tc.end(),
                    [](char16_t a, char16_t b) { return AsciiLower(a) == AsciiLower(b); }))
        return false;
    // What the original says beside its tokens: "%s (%d)" says nothing to translate.
    std::u16string words;
    std::size_t from = 0;
    for (const TextToken& token : rules.Tokens(o)) {
        if (token.What == TextToken::Kind::BracketedText || token.At < from)
            continue;
        words.append(o, from, token.At - from);
        from = token.At + token.Size;
    }
    words.append(o, from);
    const std::u16string_view said = Trimmed(words);
    if (said.size() < 2 || std::none_of(said.begin(), said.end(), [](char16_t c) { return u_isalpha(c); }))
        return false;
    const bool uncased = std::all_of(said.begin(), said.end(), [](char16_t c) { return u_toupper(c) == c; });
    return !(oc == tc && uncased && !HasJapaneseLetters(original));
}

namespace {

// The checks of one entry, once for both who make its findings and who only count them: `add` is handed each
// finding's kind and a function that makes its message, `texts` runs the token and space checks.
template <typename Add, typename Texts>
void EntryChecks(std::string_view original, std::string_view translated, bool withoutJapanese, const TokenRules& rules,
                 Add&& add, Texts&& texts) {
    if (IsUntranslatedCopy(original, translated)) {
        if (translated.empty())
            add(Kind::Empty, [] { return std::string("訳文が空です"); });
        else
            add(Kind::Untranslated, [] { return std::string("未翻訳です（原文と同じ）"); });
        return;
    }
    // A text left as its original is may still have other spaces at its ends: those are named too.
    if (IsUnchanged(original, translated, rules))
        add(Kind::Unchanged, [] { return std::string("訳文が原文のままです"); });
    else if (withoutJapanese && !table::IsAscii(translated) && HasJapaneseLetters(translated) &&
             HasJapaneseLetters(original))
        add(Kind::LeftInJapanese,
            [translated] { return "訳文に日本語が残っています（" + JapaneseRuns(translated) + "）"; });
    texts();
}

} // namespace

void CheckEntry(std::string_view id, std::string_view original, std::string_view translated, bool withoutJapanese,
                const TokenRules& rules, long long line, std::vector<ReviewFinding>& findings) {
    EntryChecks(
        original, translated, withoutJapanese, rules,
        [&](Kind kind, auto message) {
            findings.push_back(
                {line, kind, std::string(id), std::string(original), std::string(translated), message()});
        },
        [&] { CheckTexts(original, translated, rules, line, id, findings); });
}

std::size_t CountEntryFindings(std::string_view original, std::string_view translated, bool withoutJapanese,
                               const TokenRules& rules) {
    std::size_t count = 0;
    EntryChecks(
        original, translated, withoutJapanese, rules, [&count](Kind, auto) { ++count; },
        [&] {
            std::vector<ReviewFinding> findings;
            CheckTexts(original, translated, rules, 0, {}, findings);
            count += findings.size();
        });
    return count;
}

ReviewFinding TwoWaysFinding(std::string_view id, std::string_view original, std::string_view translated,
                             std::span<const long long> lines) {
    std::string named;
    for (const long long line : lines)
        named += (named.empty() ? "" : ", ") + std::to_string(line) + " 行";
    return {lines.empty() ? 0 : lines.front(),
            Kind::TwoWays,
            std::string(id),
            std::string(original),
            std::string(translated),
            "同じ原文の訳が " + std::to_string(lines.size()) + " 通りあります（" + named + "）"};
}

std::vector<ReviewFinding> ReviewTranslation(const strio::StrList& original, std::span<const long long> originalLines,
                                             const strio::StrList& translation,
                                             std::span<const long long> translationLines, const TokenRules& rules) {
    auto lineOf = [](std::span<const long long> lines, std::size_t i) { return i < lines.size() ? lines[i] : 0; };
    const table::NameIndex originalIds(original);
    const TranslationPairs pairs = PairTranslation(original, translation, originalIds);
    const bool withoutJapanese = TranslationWithoutJapanese(original, translation, pairs);
    std::vector<ReviewFinding> findings;
    std::string key;
    for (std::size_t t = 0; t < translation.size(); ++t) {
        const strio::StrEntry& entry = translation[t];
        const long long line = lineOf(translationLines, t);
        const std::uint32_t o = pairs.OfTranslation[t];
        if (o == TranslationPairs::kNone) {
            // Where the original has the ID, its entries are taken by others of the translation: one too many.
            key.clear();
            table::AppendFoldKey(entry.Id, key);
            if (originalIds.First(key, table::NameIndex::Hash(key)) != table::NameIndex::kNone)
                findings.push_back({line, Kind::ExtraEntry, entry.Id, {}, entry.Text, "ID が原文より多くあります"});
            else
                findings.push_back({line, Kind::UnknownId, entry.Id, {}, entry.Text, "原文にない ID です"});
            continue;
        }
        CheckEntry(entry.Id, original[o].Text, entry.Text, withoutJapanese, rules, line, findings);
    }
    for (std::size_t o = 0; o < original.size(); ++o)
        if (pairs.OfOriginal[o] == TranslationPairs::kNone)
            findings.push_back(
                {lineOf(originalLines, o), Kind::Missing, original[o].Id, original[o].Text, {}, "翻訳にありません"});
    std::vector<long long> lines;
    for (const std::vector<std::uint32_t>& group : TextsTranslatedTwoWays(original, translation, pairs)) {
        lines.clear();
        for (std::uint32_t o : group)
            lines.push_back(lineOf(translationLines, pairs.OfOriginal[o]));
        const strio::StrEntry& first = translation[pairs.OfOriginal[group.front()]];
        findings.push_back(TwoWaysFinding(first.Id, original[group.front()].Text, first.Text, lines));
    }
    return findings;
}

} // namespace translation
