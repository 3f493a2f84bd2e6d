/*
 * Reads XLIFF into a flat list of units and escapes text for writing it. ReadXliff parses the
 * bytes with pugixml and checks the root, then CollectUnits walks the tree and takes each unit's
 * texts through AppendContent. Elements are matched by local name, so a namespace prefix makes no
 * difference. AppendXmlText writes control characters as the placeholders that AppendContent
 * decodes, so the two must change together.
 */
#include "XliffFile.h"

#include "EscapedRuns.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace translation {

namespace {

// Cuts at the first colon: "xlf:source" gives "source". The view points into the node's own name,
// so it must not outlive the document.
std::string_view LocalName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Searches direct children only, and the first match wins. Without one it returns a null node,
// which pugixml reads as having no children, so a unit without a source gets an empty Source.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view local) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && LocalName(child) == local)
            return child;
    return {};
}

constexpr std::string_view kControl = "x-ctrl-";

// The text of an element, with its inline elements flattened: the text inside <g>, <mrk>, <ph>, <bpt> ... kept,
// our placeholders of control characters turned back into them, other empty placeholders left out.
void AppendContent(const pugi::xml_node& node, std::string& out) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            out += child.value();
            break;
        case pugi::node_element: {
            const std::string_view ctype = child.attribute("ctype").value();
            // The code must be exactly two hexadecimal digits below 0x20: "x-ctrl-0B" appends
            // character 11, while "x-ctrl-1" and "x-ctrl-41" append nothing.
            if (LocalName(child) == "x" && ctype.substr(0, kControl.size()) == kControl) {
                const std::string_view hex = ctype.substr(kControl.size());
                unsigned value = 0;
                bool ok = hex.size() == 2;
                for (const char c : hex) {
                    const int digit =
                        std::isxdigit(static_cast<unsigned char>(c))
                            ? (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10))
                            : -1;
                    ok = ok && digit >= 0;
                    // A bad digit adds 0 here, but ok is already false by then, so the value goes
                    // unused.
                    value = value * 16 + static_cast<unsigned>(digit < 0 ? 0 : digit);
                }
                if (ok && value < 0x20)
                    out += static_cast<char>(value);
                break;
            }
            AppendContent(child, out);
            break;
        }
        default:
            break;
        }
    }
}

// Turns a byte offset into a line number. The scan stores the offsets of the line feeds in
// ascending order, which the binary search relies on.
class LineOf {
public:
    explicit LineOf(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\n')
                breaks_.push_back(static_cast<std::ptrdiff_t>(i));
    }
    long long operator()(std::ptrdiff_t offset) const {
        if (offset < 0)
            return 0;
        return static_cast<long long>(std::lower_bound(breaks_.begin(), breaks_.end(), offset) - breaks_.begin()) + 1;
    }

private:
    std::vector<std::ptrdiff_t> breaks_;
};

// Goes depth first, which keeps the units in document order. It descends through other elements at
// any depth, but not into a trans-unit.
void CollectUnits(const pugi::xml_node& node, const LineOf& lineOf, std::vector<XliffUnit>& units) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (LocalName(child) != "trans-unit") {
            CollectUnits(child, lineOf, units);
            continue;
        }
        // This reference is valid until the next emplace_back, so nothing below may add a unit
        // while it is in use.
        XliffUnit& unit = units.emplace_back();
        unit.Line = lineOf(child.offset_debug());
        unit.UnitId = child.attribute("id").value();
        const pugi::xml_attribute resname = child.attribute("resname");
        // The fallback is for a missing resname only; one that is present but empty gives an empty
        // Id.
        unit.Id = resname ? resname.value() : unit.UnitId;
        AppendContent(Child(child, "source"), unit.Source);
        // An empty target element sets Target to an empty string, while a missing one leaves it
        // without a value.
        if (const pugi::xml_node target = Child(child, "target")) {
            AppendContent(target, unit.Target.emplace());
            unit.State = target.attribute("state").value();
        }
        for (pugi::xml_node group = child.first_child(); group; group = group.next_sibling()) {
            if (group.type() != pugi::node_element || LocalName(group) != "context-group")
                continue;
            for (pugi::xml_node context = group.first_child(); context; context = context.next_sibling())
                if (context.type() == pugi::node_element && LocalName(context) == "context" &&
                    std::strcmp(context.attribute("context-type").value(), "x-occurrence") == 0) {
                    // Text that is no number gives 0 and is ignored, as is a number beyond 32
                    // bits. Among several matching contexts the last valid one wins.
                    const unsigned long long n = std::strtoull(context.text().get(), nullptr, 10);
                    if (n >= 1 && n <= 0xFFFFFFFFull)
                        unit.Occurrence = static_cast<std::uint32_t>(n);
                }
        }
    }
}

} // namespace

XliffDocument ReadXliff(std::string_view bytes) {
    XliffDocument document;
    const LineOf lineOf(bytes);
    pugi::xml_document xml;
    // By default pugixml drops text made of white space alone; parse_ws_pcdata keeps it, so a
    // source holding a single space does not read as empty.
    const pugi::xml_parse_result result =
        xml.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_auto);
    if (!result) {
        document.ErrorLine = lineOf(result.offset);
        document.Error = std::string("XML として読めません（") + result.description() + "）";
        return document;
    }
    const pugi::xml_node root = xml.document_element();
    const std::string_view version = root.attribute("version").value();
    if (LocalName(root) != "xliff" || version.substr(0, 2) != "1.") {
        document.ErrorLine = lineOf(root.offset_debug());
        document.Error = "XLIFF 1.2 のファイルではありません";
        return document;
    }
    CollectUnits(root, lineOf, document.Units);
    return document;
}

namespace {

// The markup characters as entities; false for any other.
bool AppendMarkup(std::string& out, char c) {
    switch (c) {
    case '&':
        out += "&amp;";
        return true;
    case '<':
        out += "&lt;";
        return true;
    case '>':
        out += "&gt;";
        return true;
    default:
        return false;
    }
}

} // namespace

void AppendXmlText(std::string& out, std::string_view text) {
    // Counts from 1 in each call, so the ids are unique within one text only.
    int placeholders = 0;
    const auto plain = [](char c) {
        // Without the cast, the bytes of a multi-byte UTF-8 character would be negative where char
        // is signed, and would be taken for control characters.
        return (static_cast<unsigned char>(c) >= 0x20 && c != '&' && c != '<' && c != '>') || c == '\t' || c == '\n';
    };
    AppendEscapedRuns(out, text, plain, [&](char c) {
        if (AppendMarkup(out, c))
            return;
        // An XML parser turns a raw carriage return into a line feed, so only a reference brings
        // it back unchanged.
        if (c == '\r') {
            out += "&#13;";
            return;
        }
        static constexpr char kHex[] = "0123456789ABCDEF";
        out += "<x id=\"c" + std::to_string(++placeholders) + "\" ctype=\"x-ctrl-";
        out += kHex[(c >> 4) & 0xF];
        out += kHex[c & 0xF];
        out += "\"/>";
    });
}

void AppendXmlAttribute(std::string& out, std::string_view text) {
    const auto plain = [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && c != '&' && c != '<' && c != '>' && c != '"';
    };
    AppendEscapedRuns(out, text, plain, [&out](char c) {
        if (AppendMarkup(out, c))
            return;
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            // Unlike a placeholder in element text, this cannot be turned back into the character
            // it replaces.
            out += "\uFFFD";
        }
    });
}

} // namespace translation
