#pragma once

#include <string>
#include <string_view>

// The one place where text changes between the program's 8-bit bytes (the ANSI code page: the system's on
// Windows, CP932 elsewhere) and Unicode. Everything else keeps bytes.
namespace strio::ansi {

// ICU's name of the code page in use ("windows-31j" for CP932, which keeps 0x5C a backslash).
const char* CodePageName();

// True when `c` starts a double-byte character of the code page.
bool IsLeadByte(unsigned char c) noexcept;

// True when every byte sequence of `bytes` is a character of the code page.
bool IsValid(std::string_view bytes);
// The offset of the first byte that starts no character, or npos.
std::size_t FirstInvalid(std::string_view bytes);

// Bytes to UTF-16 / UTF-8. Bytes that are no character of the code page become U+FFFD.
std::u16string ToUtf16(std::string_view bytes);
std::string ToUtf8(std::string_view bytes);

// UTF-16 / UTF-8 to bytes. Characters that the code page lacks become its substitution character.
std::string FromUtf16(std::u16string_view text);
std::string FromUtf8(std::string_view utf8);

// The bytes that a conversion to Unicode and back gives: characters that the code page can encode in more
// than one way take their preferred encoding. Text with a byte sequence that is no character comes back
// unchanged. ASCII text costs one scan.
void NormalizeRoundTrip(std::string& bytes);

} // namespace strio::ansi
