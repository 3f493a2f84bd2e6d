#pragma once

#include <string>
#include <string_view>

// What a text brought back from a translator must pass before it goes into an STR file (fill, from a to-do list or a
// bilingual file).
namespace translation {

// Whether an STR file keeps `text` (code page bytes) as it stands: written in the STR layout and read back, it comes
// back the same. Only control characters can fail that: a CR or LF breaks the line, 0x1A ends the file.
bool StrKeeps(std::string_view text);

// The first control character of `text` that an STR file cannot keep, as "U+001A".
std::string UnkeptControl(std::string_view text);

} // namespace translation
