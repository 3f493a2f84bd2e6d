#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// XLIFF 1.2 files: the trans-units read back with pugixml, and the escaping our writer uses. Texts are UTF-8.
//
// XML 1.0 cannot hold the control characters U+0001 to U+001F other than tab, line feed and carriage return, not
// even as character references, and an STR text may hold them: our writer puts each as an empty placeholder
// <x id="cN" ctype="x-ctrl-HH"/> (HH its code in hexadecimal), and the reader turns those back into the character.
namespace translation {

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

// Reads the bytes of an XLIFF 1.2 file (any encoding the XML declaration or a byte order mark names that pugixml
// reads: UTF-8, UTF-16, UTF-32, Latin-1). Not well-formed XML, or a root that is no <xliff> of version 1.x, is an
// error with its line.
XliffDocument ReadXliff(std::string_view bytes);

// Appends text as the content of an element: &, < and > escaped, a carriage return as a character reference, the
// other control characters as placeholders (above).
void AppendXmlText(std::string& out, std::string_view text);
// Appends text as an attribute's value between double quotes: &, <, > and " escaped, tab, line feed and carriage
// return as character references (an attribute keeps them only so); the other control characters, which no
// attribute can hold, as U+FFFD.
void AppendXmlAttribute(std::string& out, std::string_view text);

} // namespace translation
