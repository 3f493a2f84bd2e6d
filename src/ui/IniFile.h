#pragma once

#include <optional>
#include <string>
#include <string_view>

// The settings file's text: a profile (INI) file of "[section]" headings, each followed by "key=value" lines,
// in the ANSI code page. Sections and keys match with the ASCII letters folded; lines beginning with ";" or "#"
// are comments. These functions work on the file's bytes only; reading and writing the file is the caller's.
namespace ui::ini {

// The value of the first `key` in the first `section`, with the blanks after "=" left off, or nothing when the
// section or the key is missing.
std::optional<std::string> ReadValue(std::string_view content, std::string_view section, std::string_view key);

// `content` with the value of `key` in `section` set to `value`, byte for byte. Only that value changes: every
// other section, key, comment, blank line and line ending stays as it was. A missing key is added at the end of
// its section, a missing section at the end of the file, with the file's own line ending.
std::string WriteValue(std::string_view content, std::string_view section, std::string_view key,
                       std::string_view value);

} // namespace ui::ini
