/*
 * Turns the bytes of an XLIFF 1.x file into a list of translation units, and escapes text for the
 * writing side. On reading, the bytes first become checked UTF-8, then pugixml parses them, the
 * root is tested, and a recursive walk collects the units; a failure at any of the first three
 * steps returns an error text with a line and no units. Conversion has to come first because parse
 * offsets are turned into line numbers by way of the same UTF-8 text. The two writers at the end
 * produce the placeholders and control pictures that the reader turns back, so both halves must
 * change together.
 */
#include "XliffFile.h"

#include "EscapedRuns.h"

#include "AnsiCodePage.h"

#include <pugixml.hpp>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace exchange {

namespace {

// Drops a namespace prefix, so "x:source" and "source" match alike; the namespace's URI is not
// looked at. The view points into the node's name and lives no longer than the document.
std::string_view LocalName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& node, std::string_view local) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && LocalName(child) == local)
            return child;
    // A null node, which pugixml lets callers read as an empty one: a unit without <source>
    // therefore gets an empty Source.
    return {};
}

constexpr std::string_view kControl = "x-ctrl-";

// An attribute's value with the pictures of control characters, U+2400 to U+241F (E2 90 80 to E2 90 9F), turned
// back into those characters.
std::string ControlsOfPictures(std::string_view value) {
    std::string out;
    std::size_t done = 0;
    for (std::size_t at = value.find("\xE2\x90"); at != std::string_view::npos; at = value.find("\xE2\x90", at)) {
        // A value that ends after E2 90 yields 0 here, which the range test below turns down.
        const unsigned char last = at + 2 < value.size() ? static_cast<unsigned char>(value[at + 2]) : 0;
        if (last < 0x80 || last > 0x9F) {
            ++at;
            continue;
        }
        // `done` is the first byte not yet copied, so the plain bytes before the picture go out in
        // one piece. For E2 90 8A the byte appended is 0x8A - 0x80 = 0x0A, and both positions move
        // past the three bytes. E2 90 A0 (U+2420) is outside the range and stays as it is.
        out.append(value.data() + done, at - done);
        out += static_cast<char>(last - 0x80);
        done = at += 3;
    }
    out.append(value.data() + done, value.size() - done);
    return out;
}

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
            if (LocalName(child) == "x" && ctype.substr(0, kControl.size()) == kControl) {
                const std::string_view hex = ctype.substr(kControl.size());
                unsigned value = 0;
                // Exactly two hexadecimal digits count, in either case: "1F" gives 1 * 16 + 15 =
                // 31. With another length `ok` is false from the start, so whatever `value` adds
                // up to is not used.
                bool ok = hex.size() == 2;
                for (const char c : hex) {
                    const int digit =
                        std::isxdigit(static_cast<unsigned char>(c))
                            ? (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10))
                            : -1;
                    ok = ok && digit >= 0;
                    value = value * 16 + static_cast<unsigned>(digit < 0 ? 0 : digit);
                }
                // A placeholder with malformed digits or a code of 0x20 and above adds nothing to
                // the text.
                if (ok && value < 0x20)
                    out += static_cast<char>(value);
                break;
            }
            // Other elements contribute only their contents, so "a<g>b</g>c" becomes "abc" and an
            // empty <ph/> leaves no trace.
            AppendContent(child, out);
            break;
        }
        default:
            break;
        }
    }
}

// The document as UTF-8: the bytes themselves where they are UTF-8 already, else converted; or why it cannot be
// read, with the line in the text as converted.
struct Utf8Document {
    // A view of the caller's bytes, set only when nothing was converted; those bytes must outlive
    // this struct. After a conversion the text is in Converted, and IsConverted tells which of the
    // two to read.
    std::string_view Text;
    std::string Converted;
    bool IsConverted = false;
    std::optional<long long> ErrorLine;
    std::string Error;
};

long long LineAt(std::u16string_view text) {
    return static_cast<long long>(std::count(text.begin(), text.end(), u'\n')) + 1;
}
long long LineAt(std::string_view text) {
    return static_cast<long long>(std::count(text.begin(), text.end(), '\n')) + 1;
}

void RefuseBytes(Utf8Document& d, long long line, const std::string& encoding) {
    d.ErrorLine = line;
    d.Error = "文字コード " + encoding + " として読めないバイトがあります";
}

// UTF-16 or UTF-32, told by a byte order mark or, without one, by how "<?" is spelled (XML 1.0, appendix F); null
// where the bytes start as ASCII does.
struct WideEncoding {
    const char* Name = nullptr;
    std::size_t Bom = 0;
};

WideEncoding DetectWide(std::string_view b) {
    using namespace std::string_view_literals;
    const auto starts = [b](std::string_view prefix) { return b.substr(0, prefix.size()) == prefix; };
    // UTF-32 has to be tested before UTF-16: FF FE 00 00 also starts with FF FE and would
    // otherwise be taken for UTF-16LE. The sv suffix keeps the zero bytes inside the literals,
    // which a plain C string would end at.
    if (starts("\x00\x00\xFE\xFF"sv))
        return {"UTF-32BE", 4};
    if (starts("\xFF\xFE\x00\x00"sv))
        return {"UTF-32LE", 4};
    if (starts("\xFE\xFF"sv))
        return {"UTF-16BE", 2};
    if (starts("\xFF\xFE"sv))
        return {"UTF-16LE", 2};
    if (starts("\x00\x00\x00\x3C"sv))
        return {"UTF-32BE", 0};
    if (starts("\x3C\x00\x00\x00"sv))
        return {"UTF-32LE", 0};
    if (starts("\x00\x3C\x00\x3F"sv))
        return {"UTF-16BE", 0};
    if (starts("\x3C\x00\x3F\x00"sv))
        return {"UTF-16LE", 0};
    return {};
}

// The encoding that the XML declaration names; empty without one.
std::string DeclaredEncoding(std::string_view text) {
    // The declaration counts only at the very first byte, so a byte order mark must have been
    // removed before the call.
    if (text.substr(0, 5) != "<?xml")
        return {};
    const std::string_view declaration = text.substr(0, text.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    const auto skipSpace = [&] {
        while (at < declaration.size() && std::strchr(" \t\r\n", declaration[at]) != nullptr)
            ++at;
    };
    at += 8;
    skipSpace();
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    ++at;
    skipSpace();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    // The value ends at the same kind of quote that opened it: encoding = 'Shift_JIS' gives
    // Shift_JIS. Without a closing quote the declaration names nothing.
    const std::size_t close = declaration.find(declaration[at], at + 1);
    return close == std::string_view::npos ? std::string() : std::string(declaration.substr(at + 1, close - at - 1));
}

// ucnv_compareNames ignores case, hyphens and underscores, so "shift-jis" matches the first alias.
bool IsShiftJis(const std::string& name) {
    for (const char* alias : {"Shift_JIS", "SJIS", "x-sjis", "MS_Kanji", "csShiftJIS", "windows-31j", "csWindows31J",
                              "CP932", "MS932", "windows-932", "x-ms-cp932", "IBM-943"})
        if (ucnv_compareNames(name.c_str(), alias) == 0)
            return true;
    return false;
}

struct ConverterCloser {
    void operator()(UConverter* c) const noexcept { ucnv_close(c); }
};

// `bytes` read by ICU's converter of `encoding`, which must open; a byte sequence that is no character refuses.
void ConvertByIcu(std::string_view bytes, const char* encoding, const std::string& shownName, Utf8Document& d) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(encoding, &status));
    // Without this callback ICU would replace bad bytes with U+FFFD and report success, and
    // damaged text would be imported unnoticed.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::u16string units(bytes.size() + 16, u'\0');
    std::size_t written = 0;
    const char* source = bytes.data();
    for (;;) {
        // ICU functions return at once when handed a failed status, so the overflow of the
        // previous round must be cleared.
        status = U_ZERO_ERROR;
        // Recomputed on each round because the resize may move the buffer. `source` and the
        // converter's state carry over, so the conversion goes on where it stopped.
        UChar* target = units.data() + written;
        ucnv_toUnicode(converter.get(), &target, units.data() + units.size(), &source, bytes.data() + bytes.size(),
                       nullptr, true, &status);
        written = static_cast<std::size_t>(target - units.data());
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        units.resize(units.size() * 2);
    }
    // On failure these units are the text before the bad bytes, and their line feeds give the
    // error's line.
    units.resize(written);
    if (U_FAILURE(status)) {
        RefuseBytes(d, LineAt(units), shownName);
        return;
    }
    if (IsShiftJis(encoding)) // ICU's table swaps what the bytes 0x1A, 0x1C and 0x7F are, as Windows reads them
        for (char16_t& u : units)
            u = u == 0x1C ? 0x1A : u == 0x7F ? 0x1C : u == 0x1A ? 0x7F : u;
    d.Converted.clear();
    // This constructor refers to the units without copying them, and `false` says that no
    // terminating zero follows. toUTF8String appends, hence the clear before it.
    icu::UnicodeString(false, units.data(), static_cast<int32_t>(units.size())).toUTF8String(d.Converted);
    d.IsConverted = true;
}

// Every input path meets here: the bytes in the encoding that their byte order mark or XML declaration names,
// UTF-8 where neither names one.
Utf8Document ToUtf8(std::string_view bytes) {
    Utf8Document d;
    // Wide encodings are settled before the declaration is searched, since "<?xml" cannot be found
    // as ASCII bytes in them.
    if (const WideEncoding wide = DetectWide(bytes); wide.Name) {
        ConvertByIcu(bytes.substr(wide.Bom), wide.Name, wide.Name, d);
        return d;
    }
    // UTF-8's byte order mark outweighs what the declaration says.
    const bool marked = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (marked)
        bytes.remove_prefix(3);
    const std::string encoding = marked ? std::string() : DeclaredEncoding(bytes);
    if (encoding.empty() || ucnv_compareNames(encoding.c_str(), "UTF-8") == 0) {
        // Checked before parsing, so that bad bytes are reported as an encoding error with their
        // line.
        if (const std::size_t bad = strio::ansi::FirstInvalidUtf8(bytes); bad != std::string_view::npos) {
            RefuseBytes(d, LineAt(bytes.substr(0, bad)), "UTF-8");
            return d;
        }
        d.Text = bytes;
        return d;
    }
    // Taken only when the program's own code page is windows-31j. Its table accepts single bytes
    // such as 0x80 and 0xA0 that ICU's table leaves out; under another code page Shift_JIS goes to
    // ICU below.
    if (IsShiftJis(encoding) && std::strcmp(strio::ansi::CodePageName(), "windows-31j") == 0) {
        // The check must precede the conversion, because strio::ansi::ToUtf8 puts U+FFFD for what
        // it cannot read and reports nothing.
        if (const std::size_t bad = strio::ansi::FirstInvalid(bytes); bad != std::string_view::npos) {
            RefuseBytes(d, LineAt(bytes.substr(0, bad)), encoding);
            return d;
        }
        d.Converted = strio::ansi::ToUtf8(bytes);
        d.IsConverted = true;
        return d;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Opened here only to test the name: ConvertByIcu opens the converter again and relies on that
    // succeeding. After a failure the pointer is null, and the condition below stops before using
    // it.
    const std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(encoding.c_str(), &status));
    // A file of UTF-16 or UTF-32 would have started so: its declaration is wrong.
    if (U_FAILURE(status) || ucnv_getMinCharSize(converter.get()) > 1) {
        // A name is ASCII letters, digits and ".-_"; whatever else it holds is no text of the message.
        std::string shown = encoding;
        // The name comes from bytes not yet decoded, so replacing what is not printable ASCII also
        // keeps the message valid UTF-8.
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                c = '?';
        d.ErrorLine = 1;
        d.Error = "XLIFF の文字コード " + shown + " は読めません";
        return d;
    }
    ConvertByIcu(bytes, encoding.c_str(), encoding, d);
    return d;
}

// Turns byte offsets into line numbers by binary search over the positions of the line feeds,
// which the constructor stores in ascending order.
class LineOf {
public:
    explicit LineOf(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\n')
                breaks_.push_back(static_cast<std::ptrdiff_t>(i));
    }
    long long operator()(std::ptrdiff_t offset) const {
        // pugixml gives a negative offset where it knows no position; 0 then means no line.
        if (offset < 0)
            return 0;
        return static_cast<long long>(std::lower_bound(breaks_.begin(), breaks_.end(), offset) - breaks_.begin()) + 1;
    }

private:
    std::vector<std::ptrdiff_t> breaks_;
};

void CollectUnits(const pugi::xml_node& node, const LineOf& lineOf, std::vector<XliffUnit>& units) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (LocalName(child) != "trans-unit") {
            CollectUnits(child, lineOf, units);
            continue;
        }
        // The reference holds because nothing below adds to `units` before the next child.
        XliffUnit& unit = units.emplace_back();
        unit.Line = lineOf(child.offset_debug());
        unit.UnitId = child.attribute("id").value();
        const pugi::xml_attribute resname = child.attribute("resname");
        // A resname that is present but empty still wins over the id. Pictures are turned back
        // only in a resname; an id is taken as it stands.
        unit.Id = resname ? ControlsOfPictures(resname.value()) : unit.UnitId;
        AppendContent(Child(child, "source"), unit.Source);
        // Only a direct child counts, so a <target> inside <alt-trans> is not mistaken for the
        // unit's own. An empty <target/> gives an empty string, a missing one leaves Target unset.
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
                    // Text that is no number gives 0, and one too large for the type gives its
                    // maximum; both fail the range test, so Occurrence keeps its earlier value, 1
                    // by default. Where several contexts qualify, the last one wins.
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
    Utf8Document text = ToUtf8(bytes);
    if (text.ErrorLine) {
        document.ErrorLine = text.ErrorLine;
        document.Error = std::move(text.Error);
        return document;
    }
    const std::string_view utf8 = text.IsConverted ? std::string_view(text.Converted) : text.Text;
    const LineOf lineOf(utf8);
    pugi::xml_document xml;
    // parse_ws_pcdata keeps text made only of white space, which would otherwise vanish from a
    // source such as " ". The encoding is fixed to UTF-8 because the declaration inside may still
    // name the one converted from.
    const pugi::xml_parse_result result =
        xml.load_buffer(utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!result) {
        document.ErrorLine = lineOf(result.offset);
        document.Error = std::string("XML として読めません（") + result.description() + "）";
        return document;
    }
    const pugi::xml_node root = xml.document_element();
    // Missing attributes read as empty and are refused; "1.0" and "1.2" pass, "2.0" does not.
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
    // Escaped as well because "]]>" must not appear in XML text.
    case '>':
        out += "&gt;";
        return true;
    default:
        return false;
    }
}

} // namespace

void AppendXmlText(std::string& out, std::string_view text) {
    // Numbers the placeholders within one call: the ids start again at c1 for each text.
    int placeholders = 0;
    // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would be
    // negative and be treated as control characters.
    const auto plain = [](char c) {
        return (static_cast<unsigned char>(c) >= 0x20 && c != '&' && c != '<' && c != '>') || c == '\t' || c == '\n';
    };
    AppendEscapedRuns(out, text, plain, [&](char c) {
        if (AppendMarkup(out, c))
            return;
        // An XML parser turns a raw carriage return into a line feed; the reference survives.
        if (c == '\r') {
            out += "&#13;";
            return;
        }
        static constexpr char kHex[] = "0123456789ABCDEF";
        out += "<x id=\"c" + std::to_string(++placeholders) + "\" ctype=\"x-ctrl-";
        // High digit first: 0x1B becomes "1B", the two-digit form that AppendContent expects.
        out += kHex[(c >> 4) & 0xF];
        out += kHex[c & 0xF];
        out += "\"/>";
    });
}

void AppendXmlAttribute(std::string& out, std::string_view text) {
    // Unlike in element text, tab and line feed are not plain here, since a parser would turn them
    // into spaces in an attribute.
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
            out += "\xE2\x90";
            // Only codes below 0x20 get here, so the last byte stays within 80 to 9F, the range
            // ControlsOfPictures accepts: 0x01 becomes E2 90 81.
            out += static_cast<char>(0x80 + c);
        }
    });
}

} // namespace exchange
