#pragma once

#include <string>
#include <string_view>

// Text operations on the program's 8-bit text: trimming, quoting, unquoting, keyword tests and the
// extraction of the value that follows a keyword.
namespace strio {

// Removes the bytes 0x00 to 0x20 at both ends; white space inside stays.
std::string_view Trim(std::string_view text) noexcept;

// A quotation mark, the text with every quotation mark doubled, a quotation mark.
std::string QuoteStr(std::string_view text);
void AppendQuoted(std::string& out, std::string_view text);

// Removes the quotation marks of a quoted form; a text that is not quoted comes back as it is, and so does a
// quoted form that is cut off.
std::string UnquoteStr(std::string_view text);
// The same into `out`, whose former content is replaced; `text` must not lie in `out`.
void UnquoteStr(std::string_view text, std::string& out);

// How a text that begins with a quotation mark reads: whether a mark closes it, where the closing mark ends
// (the text's size when none does), and the body's length with each pair made one mark. The body is appended
// to `body` when one is given. Unquoting and the reader's diagnostics share it.
struct QuotedScan {
    bool closed = false;
    size_t end = 0;
    size_t bodySize = 0;
};
QuotedScan ScanQuoted(std::string_view quoted, std::string* body = nullptr);

enum class Case { Sensitive, Ignore };

namespace detail {
inline unsigned char FoldAscii(unsigned char c) noexcept {
    return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
}
inline bool SameBytes(std::string_view a, std::string_view b, Case c) noexcept {
    if (c == Case::Sensitive)
        return a == b;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace detail

// The whole of `line` equals `keyword`. Case::Ignore folds the ASCII letters.
inline bool EqualsKeyword(std::string_view line, std::string_view keyword, Case c) noexcept {
    return line.size() == keyword.size() && detail::SameBytes(line, keyword, c);
}
// The first bytes of `line` equal `keyword`; a shorter line never begins with it.
inline bool BeginsWithKeyword(std::string_view line, std::string_view keyword, Case c) noexcept {
    return line.size() >= keyword.size() && detail::SameBytes(line.substr(0, keyword.size()), keyword, c);
}

// The text after the keyword of an ID or Value line: the line is trimmed, everything after its first space
// is taken, trimmed and unquoted. No space: the empty text. Valid text comes back with the encoding that a
// round trip through Unicode gives; bytes that are no character of the code page pass through unchanged.
std::string ExtractKeyValue(std::string_view line);
// The same into `value`, whose former content is replaced, so that a reader can keep using one buffer; `line` must
// not lie in `value`.
void ExtractKeyValue(std::string_view line, std::string& value);

} // namespace strio
