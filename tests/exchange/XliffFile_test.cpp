#include "XliffFile.h"

#include "BilingualUnits.h"
#include "Fill.h"
#include "Merge.h"
#include "XliffSchema.h"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <string>

namespace {

TEST(XliffFile, reads_units_in_groups_with_inline_elements_flattened) {
    const std::string xliff = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<x:xliff version=\"1.2\" xmlns:x=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
                              "<x:file original=\"a.str\" source-language=\"ja\"><x:body>\n"
                              "<x:group id=\"g\">\n"
                              "<x:trans-unit id=\"1\" resname=\"ID_A\">\n"
                              "  <x:source>a <x:g id=\"1\">b</x:g> <x:ph id=\"2\">%d</x:ph><x:x id=\"c1\" "
                              "ctype=\"x-ctrl-01\"/><x:x id=\"3\"/></x:source>\n"
                              "  <x:target state=\"needs-review-translation\"><![CDATA[<b>]]> &amp; "
                              "<x:mrk mtype=\"x\">c</x:mrk></x:target>\n"
                              "  <x:context-group><x:context context-type=\"x-occurrence\">3</x:context>"
                              "</x:context-group>\n"
                              "</x:trans-unit>\n"
                              "</x:group>\n"
                              "<x:trans-unit id=\"2\"><x:source>  </x:source></x:trans-unit>\n"
                              "</x:body></x:file></x:xliff>\n";
    const exchange::XliffDocument d = exchange::ReadXliff(xliff);
    ASSERT_FALSE(d.ErrorLine) << d.Error;
    ASSERT_EQ(d.Units.size(), 2u);
    EXPECT_EQ(d.Units[0].Line, 5);
    EXPECT_EQ(d.Units[0].Id, "ID_A");
    EXPECT_EQ(d.Units[0].Source, "a b %d\x01");
    EXPECT_EQ(d.Units[0].Target, "<b> & c");
    EXPECT_EQ(d.Units[0].State, "needs-review-translation");
    EXPECT_EQ(d.Units[0].Occurrence, 3u);
    EXPECT_EQ(d.Units[1].Id, "2"); // no resname: the id
    EXPECT_EQ(d.Units[1].Source, "  ");
    EXPECT_FALSE(d.Units[1].Target);
    EXPECT_EQ(d.Units[1].Occurrence, 1u);
}

TEST(XliffFile, what_is_no_xliff_12_is_refused_with_its_line) {
    const struct {
        std::string xml;
        long long line;
        const char* message;
    } cases[] = {
        {"<xliff version=\"1.2\">\n<file>\n<body>\n</file>\n</xliff>", 4, "XML"},
        {"<?xml version=\"1.0\"?>\n<xliff version=\"2.0\"><file/></xliff>", 2, "XLIFF 1.2"},
        {"<html version=\"1.2\"/>", 1, "XLIFF 1.2"},
        {"", 1, "XML"},
    };
    for (const auto& c : cases) {
        const exchange::XliffDocument d = exchange::ReadXliff(c.xml);
        ASSERT_TRUE(d.ErrorLine) << c.xml;
        EXPECT_EQ(*d.ErrorLine, c.line) << c.xml;
        EXPECT_NE(d.Error.find(c.message), std::string::npos) << d.Error;
    }
}

// Every byte an STR text can hold, as the writer escapes it, reads back the same: the control characters too,
// which XML itself cannot hold.
TEST(XliffFile, every_character_comes_back_from_the_writer_to_the_reader) {
    std::string text;
    for (int c = 1; c < 0x80; ++c)
        text += static_cast<char>(c);
    text += "]]> &amp; 日本語 \r\n \t";
    std::string xliff = "<xliff version=\"1.2\"><file><body><trans-unit id=\"1\" resname=\"";
    exchange::AppendXmlAttribute(xliff, "a\"<&>\t\r\n\x01\x1F\x7F"
                                        "b");
    xliff += "\"><source>";
    exchange::AppendXmlText(xliff, text);
    xliff += "</source><target>";
    exchange::AppendXmlText(xliff, text + text);
    xliff += "</target></trans-unit></body></file></xliff>";
    const exchange::XliffDocument d = exchange::ReadXliff(xliff);
    ASSERT_FALSE(d.ErrorLine) << d.Error;
    ASSERT_EQ(d.Units.size(), 1u);
    EXPECT_EQ(d.Units[0].Id, "a\"<&>\t\r\n\x01\x1F\x7F"
                             "b");
    EXPECT_EQ(d.Units[0].Source, text);
    EXPECT_EQ(d.Units[0].Target, text + text);
}

// A document of one unit, `text` as the source of its third line, declared in `encoding`.
std::string OneUnit(const std::string& encoding, const std::string& text) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding +
           "\"?>\n<xliff version=\"1.2\"><file><body>\n"
           "<trans-unit id=\"1\" resname=\"ID\"><source>" +
           text + "</source></trans-unit>\n</body></file></xliff>\n";
}

// UTF-8 as UTF-16 bytes, a byte order mark first.
std::string Utf16(const std::string& utf8, bool bigEndian) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (int32_t i = 0; i < text.length(); ++i) {
        const char16_t unit = text.charAt(i);
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Whether ICU's data holds the converter: the Windows programs' trimmed data holds only those of the Windows code
// pages, and there a file in another encoding is refused by its name.
bool IcuHas(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    ucnv_close(converter);
    return U_SUCCESS(status);
}

// A file is read in the encoding it declares (or its byte order mark names), whatever that is: Shift_JIS through
// the program's own code page, so its byte 0x7F is DEL as Windows reads it.
TEST(XliffFile, a_file_reads_in_the_encoding_it_declares) {
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {OneUnit("UTF-8", "日本語"), "日本語"},
        {"\xEF\xBB\xBF" + OneUnit("utf-8", "日本語"), "日本語"},
        {"\xEF\xBB\xBF" + OneUnit("Shift_JIS", "日本語"), "日本語"}, // the byte order mark outweighs it
        {OneUnit("Shift_JIS", "\x93\xFA\x96\x7B\x7F\\"), "日本\x7F\\"},
        {OneUnit("windows-31j", "\x83\x5C"), "ソ"},
        {OneUnit("CP932", "\x87\x40"), "①"},
        {OneUnit("EUC-JP", "\xC6\xFC\xCB\xDC"), "日本"},
        {OneUnit("windows-1252", "caf\xE9 \x80"), "café €"},
        {OneUnit("ISO-8859-1", "\xE9"), "é"},
        {Utf16(OneUnit("UTF-16", "日本語😀"), false), "日本語😀"},
        {Utf16(OneUnit("UTF-16", "日本語"), true), "日本語"},
    };
    for (const auto& c : cases) {
        const exchange::XliffDocument d = exchange::ReadXliff(c.bytes);
        if (c.bytes.find("EUC-JP") != std::string::npos && !IcuHas("EUC-JP")) {
            EXPECT_EQ(d.Error, "XLIFF の文字コード EUC-JP は読めません");
            continue;
        }
        ASSERT_FALSE(d.ErrorLine) << c.text << ": " << d.Error;
        ASSERT_EQ(d.Units.size(), 1u) << c.text;
        EXPECT_EQ(d.Units[0].Source, c.text);
        EXPECT_EQ(d.Units[0].Line, 3) << c.text;
    }
}

// An encoding that cannot be read is refused by its name; bytes that are no characters of the encoding and XML
// that is not well-formed by the line of the file's own text, in every encoding.
TEST(XliffFile, what_cannot_be_read_in_its_encoding_is_refused_with_its_line) {
    const std::string broken = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<xliff version=\"1.2\">\n"
                               "<!-- 日本語の説明、日本語の説明、日本語の説明 -->\n<file>\n<body>\n</file>\n</xliff>\n";
    const struct {
        std::string bytes;
        long long line;
        const char* message;
    } cases[] = {
        {Utf16(broken, false), 6, "XML として読めません"},
        {OneUnit("x-klingon", "a"), 1, "XLIFF の文字コード x-klingon は読めません"},
        {OneUnit("UTF-16", "a"), 1, "XLIFF の文字コード UTF-16 は読めません"},
        {OneUnit("Shift_JIS", "\x81\x20"), 3, "Shift_JIS"},
        {OneUnit("UTF-8", "\x90\x56"), 3, "UTF-8"},
        {OneUnit("EUC-JP", "\xC6"), 3, "EUC-JP"},
    };
    for (const auto& c : cases) {
        const exchange::XliffDocument d = exchange::ReadXliff(c.bytes);
        const bool known = std::string_view(c.message) != "EUC-JP" || IcuHas("EUC-JP");
        EXPECT_EQ(d.ErrorLine, std::optional<long long>(known ? c.line : 1)) << c.message << ": " << d.Error;
        EXPECT_NE(d.Error.find(c.message), std::string::npos) << d.Error;
    }
}

// A carry of an ID that holds one text three times, of IDs and texts with control characters, of an updated entry
// and one with a suggestion, written as XLIFF.
struct WrittenXliff {
    strio::StrList newOriginal;
    strio::StrList carried;
    std::string xliff;
};

WrittenXliff WriteCarry(const exchange::BilingualHeader& header) {
    const strio::StrList original = {{"A", "x"},
                                     {"A", "x"},
                                     {"A", "x"},
                                     {"A\x01"
                                      "B",
                                      "t\x01"},
                                     {"U", "old"}};
    const strio::StrList oldTranslation = {{"A", "a1"},
                                           {"A", "a2"},
                                           {"A", "a3"},
                                           {"A\x01"
                                            "B",
                                            "T\x01"},
                                           {"U", "Old"}};
    WrittenXliff w;
    w.newOriginal = {{"A", "x"},
                     {"A", "x"},
                     {"A", "x"},
                     {"A\x01"
                      "B",
                      "t\x01"},
                     {"U", "new"},
                     {"C\x1F", "x\x1F"},
                     {"S", "x"}};
    table::ComparisonTable rows;
    table::MergeStrings(rows, original);
    table::MergeStrings(rows, w.newOriginal);
    const strio::PackedStrList packedOriginal(original);
    const strio::PackedStrList packedTranslation(oldTranslation);
    translation::CarriedTranslation carried = translation::CarryTranslation(rows, packedOriginal, packedTranslation);
    translation::AddSuggestions(carried, packedOriginal, false);
    for (std::size_t i = 0; i < carried.Entries.size(); ++i)
        w.carried.push_back({std::string(carried.Entry(i).Id), std::string(carried.Entry(i).Text)});
    translation::WriteBilingualXliff(carried, packedOriginal, header,
                                     [&w](std::string_view bytes) { w.xliff += bytes; });
    return w;
}

TEST(XliffFile, what_the_writer_writes_is_strict_xliff) {
    if (!testtools::CanCheckXliff())
        GTEST_SKIP() << "xmllint or the XLIFF 1.2 schema is not installed: scripts/install-deps installs them";
    EXPECT_TRUE(testtools::IsStrictXliff(WriteCarry({"新 <&\"'>.str", "en"}).xliff));
    EXPECT_TRUE(testtools::IsStrictXliff(WriteCarry({"", ""}).xliff));
}

// Every unit goes back to its entry: the occurrences of one ID and text apart, IDs with control characters whole.
TEST(XliffFile, the_units_written_come_back_to_their_entries) {
    const WrittenXliff w = WriteCarry({"new.str", "en"});
    const exchange::XliffDocument d = exchange::ReadXliff(w.xliff);
    ASSERT_FALSE(d.ErrorLine) << d.Error;
    ASSERT_EQ(d.Units.size(), w.carried.size());
    std::vector<std::pair<std::string, std::uint32_t>> ids;
    for (const exchange::XliffUnit& unit : d.Units)
        ids.emplace_back(unit.Id, unit.Occurrence);
    EXPECT_EQ(ids, (std::vector<std::pair<std::string, std::uint32_t>>{{"A", 1},
                                                                       {"A", 2},
                                                                       {"A", 3},
                                                                       {"A\x01"
                                                                        "B",
                                                                        1},
                                                                       {"U", 1},
                                                                       {"C\x1F", 1},
                                                                       {"S", 1}}));
    const translation::FilledTranslation filled =
        translation::FillTranslation(exchange::ReadReturnedXliff(w.xliff), &w.newOriginal, w.carried, true);
    EXPECT_FALSE(filled.Refusal) << filled.Refusal->Message;
}

} // namespace
