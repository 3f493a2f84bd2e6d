/*
 * Tries a text out by building a one-entry list in memory and loading it again; naming the failing
 * character repeats that trial on each control byte alone.
 */
#include "FilledText.h"

#include "AnsiCodePage.h"
#include "LocaleKey.h"
#include "uTarvStrIo.h"

#include <cstdio>

namespace translation {

bool StrKeeps(std::string_view text) {
    bool control = false;
    // Without the cast a byte from 0x80 up could be negative and count as a control character.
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
