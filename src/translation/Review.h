#pragma once

#include "uTarvStrIo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Reviewing a translation against its original: entry by entry, the checks that translation platforms run on every
// save. Every check reads the texts as characters, decoded as the code page layer decodes them, never as bytes: the
// second byte of 表 is a backslash and that of ボ a brace, and neither is an escape or a placeholder.
namespace translation {

struct ReviewFinding {
    enum class Kind {
        Missing,        // an entry of the original without its entry in the translation
        UnknownId,      // an ID of the translation that the original lacks
        ExtraEntry,     // an ID more often in the translation than in the original
        Untranslated,   // a copy of an original text that holds Japanese letters
        Empty,          // an empty text where the original's is not
        Tokens,         // control characters, conversions, placeholders, tags, escapes that differ
        Spaces,         // leading or trailing spaces that differ
        TwoWays,        // equal texts of the original translated in different ways
        Unchanged,      // a text with letters left as its original is, but for letter case and the spaces at its ends
        LeftInJapanese, // Japanese letters in a translation whose other texts hold none, or very few
    };
    long long Line = 0; // the translation's line, or the original's for Missing
    Kind What = Kind::Tokens;
    std::string Id;         // code page bytes
    std::string Original;   // the original's text, code page bytes; empty for UnknownId and ExtraEntry
    std::string Translated; // the translation's text, code page bytes; empty for Missing
    std::string Message;    // UTF-8, Japanese
};

// The name of a finding's kind, as the CSV's 種類 column shows it (UTF-8).
std::string_view KindText(ReviewFinding::Kind kind) noexcept;

// A token of a text: what it is and where it stands.
struct TextToken {
    enum class Kind {
        Other,         // a control character, placeholder, escape or the user's code: compared by kind and number
        Conversion,    // a printf conversion (Conversions.h)
        Tag,           // a markup tag (Tags.h)
        BracketedText, // text in angle brackets that is no tag ("<standard input>"); overlaps what it holds
        LineBreak,     // "\n", or a line break itself
    };
    Kind What = Kind::Other;
    std::size_t At = 0;
    std::size_t Size = 0;
};

// The tokens a translation must keep: control characters, printf conversions, brace placeholders, tags, backslash
// escapes, line breaks and the codes of the user's own regular expressions (ICU syntax), which take precedence
// where they overlap the others.
class TokenRules {
public:
    // Throws std::invalid_argument, naming the pattern and ICU's error, for a pattern that does not compile.
    explicit TokenRules(const std::vector<std::string>& userPatterns = {}); // patterns in UTF-8
    ~TokenRules();
    TokenRules(TokenRules&&) noexcept;
    TokenRules& operator=(TokenRules&&) noexcept;

    // The tokens of a text, in order.
    std::vector<TextToken> Tokens(std::u16string_view text) const;
    bool HasUserPatterns() const noexcept { return !patterns_.empty(); }

private:
    struct Pattern;
    std::vector<std::unique_ptr<Pattern>> patterns_;
};

// The token and space findings for one translated text (Kind::Tokens, Kind::Spaces), with the given line and ID:
// other tokens by kind and number, printf arguments and tags as Conversions.h and Tags.h compare them, line breaks
// by number and, at the start and the end of the text, by place; leading and trailing spaces.
void CheckTexts(std::string_view original, std::string_view translated, const TokenRules& rules, long long line,
                std::string_view id, std::vector<ReviewFinding>& findings);

// Whether `translated` is `original` left as it is (Kind::Unchanged), as Translate Toolkit's pofilter finds it: the
// same text but for letter case and the spaces at its ends, holding two characters or more and a letter beside its
// tokens (a text of numbers, punctuation and placeholders stays as it is), unless it is the very same text and
// nothing in it is in lower case ("OK", "HP") nor a Japanese letter. The review asks it of texts that are no
// untranslated copy (UntranslatedCopy.h), so that those are 未翻訳 and the others 原文のまま.
bool IsUnchanged(std::string_view original, std::string_view translated, const TokenRules& rules);

// How a translation's entry counts toward whether the translation is written without Japanese letters (訳し残し):
// not at all where its text is empty or a copy of its original's, else as holding Japanese letters or not.
enum class JapaneseUse : std::uint8_t { NotCounted, With, Without };
JapaneseUse JapaneseUseOf(std::string_view original, std::string_view translated);
// Whether a translation with `with` translated texts that hold Japanese letters and `without` that hold none is
// written without them: those with are one, or one in fifty beside those without, which are three or more.
bool WrittenWithoutJapanese(std::size_t with, std::size_t without) noexcept;

// The findings of one entry of a translation paired with its original's entry, in the review's order: 空 or 未翻訳
// for an untranslated copy, else 原文のまま or (where the translation is written without Japanese letters) 訳し残し,
// then the token and space findings.
void CheckEntry(std::string_view id, std::string_view original, std::string_view translated, bool withoutJapanese,
                const TokenRules& rules, long long line, std::vector<ReviewFinding>& findings);

// How many findings CheckEntry gives, without making them.
std::size_t CountEntryFindings(std::string_view original, std::string_view translated, bool withoutJapanese,
                               const TokenRules& rules);

// The finding for a text of the original translated in different ways, at the line of its first translation
// (`lines` the line of the first entry of each translation, in file order); `id` and `translated` are the first's.
ReviewFinding TwoWaysFinding(std::string_view id, std::string_view original, std::string_view translated,
                             std::span<const long long> lines);

// Every finding of `translation` against `original` (entries paired as TranslationPairs.h pairs them), with the
// lines of their entries (as the reader gives them, or the rows' numbers): first those of the translation's entries in
// its order (an untranslated copy is 未翻訳, other texts left as their originals are 原文のまま; Japanese letters in a
// translation whose other texts hold none, or one in fifty, are named where the original holds them too), then the
// original's entries that the translation lacks, in the original's order, then one for each text of the original
// translated in different ways (Suggest.h), at the line of its first translation, naming the line of each translation.
std::vector<ReviewFinding> ReviewTranslation(const strio::StrList& original, std::span<const long long> originalLines,
                                             const strio::StrList& translation,
                                             std::span<const long long> translationLines, const TokenRules& rules);

} // namespace translation
