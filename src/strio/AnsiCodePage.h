#pragma once

#include <string>
#include <string_view>

// The one place where text changes between the program's 8-bit bytes (the ANSI code page: the system's on
// Windows, CP932 elsewhere) and Unicode. Everything else keeps bytes. The results are those of the Windows
// system's conversion, on every platform: each byte 0x00-0x7F is the character of the same number, and CP932's
// single bytes 0x80, 0xA0, 0xFD, 0xFE and 0xFF are U+0080, U+F8F0, U+F8F1, U+F8F2 and U+F8F3.
namespace strio::ansi {

// ICU's name of the code page in use ("windows-31j" for CP932, which keeps 0x5C a backslash).
const char* CodePageName();

// True when `c` starts a double-byte character of the code page.
bool IsLeadByte(unsigned char c) noexcept;

// True when every byte sequence of `bytes` is a character of the code page.
bool IsValid(std::string_view bytes);
// The offset of the first byte that starts no character, or npos.
std::size_t FirstInvalid(std::string_view bytes);

// The offset of the first byte sequence of `bytes` that is no UTF-8 character (overlong forms and surrogates
// included), or npos: the one check of UTF-8 for every file that may hold it.
std::size_t FirstInvalidUtf8(std::string_view bytes) noexcept;

// Bytes to UTF-16 / UTF-8. Bytes that are no character of the code page become U+FFFD: a lead byte and a second
// byte that the code page leaves unassigned become one U+FFFD; a lead byte before a byte that cannot follow it
// becomes one, and that byte is read on its own.
std::u16string ToUtf16(std::string_view bytes);
std::string ToUtf8(std::string_view bytes);
// ToUtf8 behind what `out` holds.
void AppendUtf8(std::string_view bytes, std::string& out);
// The characters of ToUtf16, a surrogate pair as one, behind what `out` holds.
void AppendCharacters(std::string_view bytes, std::u32string& out);

// UTF-16 / UTF-8 to bytes. Characters that the code page lacks become "?". Characters that the code page can
// encode in more than one way take the encoding the Windows system prefers (U+2252 is 81 E0, not 87 90).
std::string FromUtf16(std::u16string_view text);
std::string FromUtf8(std::string_view utf8);

// The bytes that a conversion to Unicode and back gives: characters that the code page can encode in more
// than one way take their preferred encoding. Text with a byte sequence that is no character, or with one of the
// single bytes 0x80, 0xA0, 0xFD to 0xFF, comes back unchanged. ASCII text costs one scan.
void NormalizeRoundTrip(std::string& bytes);

} // namespace strio::ansi
