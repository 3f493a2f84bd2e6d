#pragma once

#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace translation {

// A text of the checks in the UTF-8 that their messages are written in.
inline std::string Utf8(std::u16string_view text) {
    std::string out;
    icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
    return out;
}

} // namespace translation
