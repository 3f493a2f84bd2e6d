#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// XLIFF 1.2 files: the trans-units read back with pugixml, and the escaping our writer uses. Texts are UTF-8.
//
// XML 1.0 cannot hold the control characters U+0001 to U+001F other than tab, line feed and carriage return, not
// even as character references, and an STR text or ID may hold them:
//  - in a text (<source>, <target>) our writer puts each as an empty placeholder <x id="cN" ctype="x-ctrl-HH"/>
//    (HH its code in hexadecimal), and the reader turns those back into the character;
//  - in an attribute, which can hold no element, as its picture in Unicode's Control Pictures block: U+0000 + n as
//    U+2400 + n (U+0001 as "␁", U+001F as "␟"). The reader turns the pictures in a resname (the ID) back into the
//    characters. No character of Shift_JIS is such a picture, so no ID read from an STR file holds one of its own.
//    Files of older versions, with U+FFFD in their place, could not be taken back then and still cannot.
// Each <context-group> of an occurrence is named after its unit ("occurrence-<id>"), as the strict schema wants the
// names of a file unique; the reader finds the occurrence by <context context-type="x-occurrence">, whatever the
// group's name, so files of older versions (every group named "occurrence") read as well.
namespace exchange {

struct XliffUnit {
    long long Line = 0; // 1-based line of its <trans-unit> tag
    std::string Id;     // resname, else id
    std::string UnitId; // id
    std::string Source; // the text of <source>, inline elements flattened
    std::optional<std::string> Target;
    std::string State;            // <target state="...">
    std::uint32_t Occurrence = 1; // <context context-type="x-occurrence">, where there is one
};

struct XliffDocument {
    std::vector<XliffUnit> Units; // in document order
    std::optional<long long> ErrorLine;
    std::string Error; // UTF-8
};

// Reads the bytes of an XLIFF 1.2 file in the encoding that its byte order mark (UTF-8, UTF-16, UTF-32) or else its
// XML declaration names, UTF-8 where neither does: Shift_JIS and its kin (CP932, Windows-31J ...) as the program's
// code page reads them, any other through ICU. An encoding that ICU does not know is refused by its name ("XLIFF
// の文字コード X は読めません"); bytes that are no characters of the encoding, not well-formed XML, or a root that is
// no <xliff> of version 1.x, with their line: lines are those of the text converted, in every encoding.
XliffDocument ReadXliff(std::string_view bytes);

// Appends text as the content of an element: &, < and > escaped, a carriage return as a character reference, the
// other control characters as placeholders (above).
void AppendXmlText(std::string& out, std::string_view text);
// Appends text as an attribute's value between double quotes: &, <, > and " escaped, tab, line feed and carriage
// return as character references (an attribute keeps them only so); the other control characters, which no
// attribute can hold, as their pictures (above).
void AppendXmlAttribute(std::string& out, std::string_view text);

} // namespace exchange
