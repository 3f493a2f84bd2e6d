/*
 * Feeds XLIFF held in strings to `ReadXliff` and compares the units it returns, or the error line
 * and message. The last test builds its input with `AppendXmlAttribute` and `AppendXmlText`, so
 * that writer and reader are held to each other. Each test asserts on `ErrorLine` first, and on
 * the number of units before indexing them, since a failed read may leave none to look at.
 */
#include "XliffFile.h"

#include <gtest/gtest.h>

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
    const translation::XliffDocument d = translation::ReadXliff(xliff);
    ASSERT_FALSE(d.ErrorLine) << d.Error;
    ASSERT_EQ(d.Units.size(), 2u);
    // Counted from 1 at the unit's start tag: declaration, xliff, file with body, group, then the
    // unit.
    EXPECT_EQ(d.Units[0].Line, 5);
    EXPECT_EQ(d.Units[0].Id, "ID_A");
    // "a ", "b" out of the `g`, a space, "%d" out of the `ph`, then byte 1 from ctype `x-ctrl-01`;
    // the `x` without a ctype adds nothing.
    EXPECT_EQ(d.Units[0].Source, "a b %d\x01");
    EXPECT_EQ(d.Units[0].Target, "<b> & c");
    EXPECT_EQ(d.Units[0].State, "needs-review-translation");
    EXPECT_EQ(d.Units[0].Occurrence, 3u);
    EXPECT_EQ(d.Units[1].Id, "2"); // no resname: the id
    EXPECT_EQ(d.Units[1].Source, "  ");
    // No target element gives no value at all, which differs from an empty target.
    EXPECT_FALSE(d.Units[1].Target);
    EXPECT_EQ(d.Units[1].Occurrence, 1u);
}

TEST(XliffFile, what_is_no_xliff_12_is_refused_with_its_line) {
    const struct {
        std::string xml;
        long long line;
        // Only a part of the message, looked for within `Error`.
        const char* message;
    } cases[] = {
        {"<xliff version=\"1.2\">\n<file>\n<body>\n</file>\n</xliff>", 4, "XML"},
        {"<?xml version=\"1.0\"?>\n<xliff version=\"2.0\"><file/></xliff>", 2, "XLIFF 1.2"},
        {"<html version=\"1.2\"/>", 1, "XLIFF 1.2"},
        {"", 1, "XML"},
    };
    for (const auto& c : cases) {
        const translation::XliffDocument d = translation::ReadXliff(c.xml);
        // Must stop here on failure, as the next check dereferences `ErrorLine`.
        ASSERT_TRUE(d.ErrorLine) << c.xml;
        EXPECT_EQ(*d.ErrorLine, c.line) << c.xml;
        EXPECT_NE(d.Error.find(c.message), std::string::npos) << d.Error;
    }
}

// Every byte an STR text can hold, as the writer escapes it, reads back the same: the control characters too,
// which XML itself cannot hold.
TEST(XliffFile, every_character_comes_back_from_the_writer_to_the_reader) {
    std::string text;
    // From 1, so NUL is left out; 0x7f is in.
    for (int c = 1; c < 0x80; ++c)
        text += static_cast<char>(c);
    // "&amp;" must return as these five characters, not as "&", and "\r\n" must keep its CR, which
    // an XML parser drops when it stands unescaped.
    text += "]]> &amp; 日本語 \r\n \t";
    std::string xliff = "<xliff version=\"1.2\"><file><body><trans-unit id=\"1\" resname=\"";
    // Unescaped, the tab and line breaks would reach the reader as spaces, as XML normalizes
    // attribute values.
    translation::AppendXmlAttribute(xliff, "a\"<&>\t\r\nb");
    xliff += "\"><source>";
    translation::AppendXmlText(xliff, text);
    xliff += "</source><target>";
    // Doubled, so that a target mixed up with the source shows.
    translation::AppendXmlText(xliff, text + text);
    xliff += "</target></trans-unit></body></file></xliff>";
    const translation::XliffDocument d = translation::ReadXliff(xliff);
    ASSERT_FALSE(d.ErrorLine) << d.Error;
    ASSERT_EQ(d.Units.size(), 1u);
    EXPECT_EQ(d.Units[0].Id, "a\"<&>\t\r\nb");
    EXPECT_EQ(d.Units[0].Source, text);
    EXPECT_EQ(d.Units[0].Target, text + text);
}

} // namespace
