#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct UCollator;

// The comparison by which the merge matches IDs and orders the loaded lines: the user's locale with only letter
// case ignored. A text is converted from the ANSI code page and case-folded (full case folding); folded texts are
// ordered by the default locale's collation at tertiary strength, and texts that collate equal by the code units
// of their folded forms. So two texts are equal exactly when their folded forms are: full-width Ａ matches ａ but
// not A, and half-width and full-width kana differ.
namespace table {

// Appends the key under which a text matches: texts that are equal with case ignored have equal keys.
// Text of the code page gives the UTF-8 of its folded form (ASCII text: its bytes with the letters lowered).
// Text with a byte sequence that is no character is keyed by its own bytes, ASCII letters lowered, behind a
// 0xFF, which UTF-8 never holds: broken IDs stay apart from each other and from every valid one.
void AppendFoldKey(std::string_view bytes, std::string& out);
std::string FoldKey(std::string_view bytes);

inline bool IsAscii(std::string_view text) noexcept {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

inline char LowerAscii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Whether `key` is the fold key of the ASCII text `text`: its bytes with the letters lowered.
inline bool IsFoldKeyOfAscii(std::string_view text, std::string_view key) noexcept {
    if (text.size() != key.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (LowerAscii(text[i]) != key[i])
            return false;
    return true;
}

// The case-folded UTF-16 form of a text; bytes that are no character become U+FFFD.
void FoldUtf16(std::string_view bytes, std::u16string& out);

class LocaleCollator;

// The order of texts that begin with plain ASCII characters, read from the collator once: each such character,
// letters folded, gets a rank by its weight. Where two texts first differ in a character that both rank, the
// collator orders them by those ranks, whatever follows: the characters up to there give the same weights in
// both, and the collator weighs a ranked character alone, never together with its neighbours, and never equal
// to another ranked one.
class LeadingOrder {
public:
    // Characters that the collator weighs with a neighbour, not at all or like another one get no rank.
    explicit LeadingOrder(LocaleCollator& collator);
    // The order of the collator's locale, read once per process and locale: reading it takes milliseconds.
    static const LeadingOrder& Of(LocaleCollator& collator);

    // Writes the ranks (1 to 255) of the leading ranked characters of `text` to `out`, at most `max` of them, and
    // returns how many. Reading stops before the first character without a rank, and before one that the
    // collator may join with a following character that is not ASCII.
    std::size_t Ranks(std::string_view text, std::uint8_t* out, std::size_t max) const noexcept;

    // True when some character ranks; false for a collator whose ASCII order this cannot follow.
    bool Any() const noexcept { return any_; }

private:
    std::array<std::uint8_t, 256> rank_{};
    // Joined by the collator with some characters that are not ASCII (Catalan l·): ranked only where an ASCII
    // character follows.
    std::array<bool, 256> joinsNonAscii_{};
    bool any_ = false;
};

// A collator of one locale at tertiary strength. Not for use by two threads at once.
class LocaleCollator {
public:
    // The default locale's (ICU's default, which follows the user's environment).
    LocaleCollator();
    explicit LocaleCollator(const char* locale);
    ~LocaleCollator();
    LocaleCollator(const LocaleCollator&) = delete;
    LocaleCollator& operator=(const LocaleCollator&) = delete;

    // Appends the collation sort key of the folded text, with its terminating 0. Texts whose keys differ are in
    // the order of their keys (bytes compared unsigned, see CompareSortKeys); equal keys leave the order to the
    // folded code units.
    void AppendCollationKey(std::string_view bytes, std::string& out);

    // The collation sort key of an already folded text, with its terminating 0; valid until the next call.
    std::string_view FoldedKey(std::u16string_view folded);

    // Negative, 0 or positive as `a` goes before, with or after `b`; 0 only when the folded forms are equal.
    int Compare(std::string_view a, std::string_view b);

private:
    friend class LeadingOrder;
    std::string locale_;
    UCollator* collator_ = nullptr;
    std::u16string folded_;
    std::u16string foldedB_;
    std::string key_;
    std::string keyA_;
    std::string keyB_;
};

// Orders two keys of AppendCollationKey: bytes unsigned, a prefix before the longer key.
int CompareSortKeys(std::string_view a, std::string_view b) noexcept;

// Orders two folded texts by their code units.
int CompareCodeUnits(std::u16string_view a, std::u16string_view b) noexcept;

} // namespace table
