#include "FilledText.h"

#include "AnsiCodePage.h"
#include "LocaleKey.h"
#include "uTarvStrIo.h"

#include <cstdio>

namespace translation {

std::string FirstUnheld(std::string_view utf8) {
    if (table::IsAscii(utf8) || strio::ansi::ToUtf8(strio::ansi::FromUtf8(utf8)) == utf8)
        return {};
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 1;
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
            ++n;
        const std::string_view c = utf8.substr(i, n);
        if (strio::ansi::ToUtf8(strio::ansi::FromUtf8(c)) != c)
            return std::string(c);
        i += n;
    }
    return std::string(utf8); // each alone comes back, together they do not
}

bool StrKeeps(std::string_view text) {
    bool control = false;
    for (char c : text)
        control = control || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    if (!control)
        return true;
    std::string bytes;
    strio::AppendStrHeader(bytes, 1);
    strio::AppendStrEntry(bytes, "ID", text);
    strio::StrList back;
    strio::LoadStrText(bytes, back);
    return back.size() == 1 && back[0].Text == text;
}

std::string UnkeptControl(std::string_view text) {
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 || b == 0x7F) && !StrKeeps(std::string(1, c))) {
            char name[8];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(b));
            return name;
        }
    }
    return "?";
}

} // namespace translation
