#include "AnsiCodePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unicode/unistr.h>
#include <unordered_map>
#include <vector>

using namespace strio;

namespace {

std::string Hex(std::string_view bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    return out;
}

std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// UTF-8 and characters (a surrogate pair as one) of UTF-16 text, as ICU makes them.
std::string Utf8Of(const std::u16string& text) {
    std::string out;
    icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
    return out;
}

std::u32string CharactersOf(const std::u16string& text) {
    std::u32string out;
    const icu::UnicodeString u(false, text.data(), static_cast<int32_t>(text.size()));
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1))
        out += static_cast<char32_t>(u.char32At(i));
    return out;
}

// The UTF-8 and the characters the code page's direct paths give agree with ICU's of ToUtf16, behind what the
// output held before.
bool DirectPathsAgree(const std::string& bytes) {
    const std::u16string text = ansi::ToUtf16(bytes);
    std::string utf8 = "x";
    ansi::AppendUtf8(bytes, utf8);
    std::u32string characters = U"x";
    ansi::AppendCharacters(bytes, characters);
    return ansi::ToUtf8(bytes) == Utf8Of(text) && utf8 == "x" + Utf8Of(text) && characters == U"x" + CharactersOf(text);
}

struct Reference {
    char16_t character;
    std::string back; // the bytes the character converts back to
};

// What the Japanese system makes of every byte sequence that is a character, keyed by the byte or by
// lead << 8 | second byte (tests/data/make_cp932_table.py writes the file).
const std::unordered_map<int, Reference>& Cp932() {
    static const std::unordered_map<int, Reference> table = [] {
        std::unordered_map<int, Reference> t;
        std::ifstream in(VELBROOK_TEST_DATA "/cp932.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string bytes, character, back;
            fields >> bytes >> character >> back;
            int key = static_cast<int>(std::stoul(bytes, nullptr, 16));
            t[key] = {static_cast<char16_t>(std::stoul(character.substr(2), nullptr, 16)),
                      FromHex(back.empty() ? bytes : back)};
        }
        return t;
    }();
    return table;
}

const Reference* Find(int key) {
    auto it = Cp932().find(key);
    return it == Cp932().end() ? nullptr : &it->second;
}

bool IsSecondByte(int b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Collects what differs, so that a broken table gives one readable failure instead of thousands.
struct Mismatches {
    std::vector<std::string> lines;
    void Check(bool ok, std::string_view bytes, const char* what) {
        if (!ok)
            lines.push_back(Hex(bytes) + ": " + what);
    }
    std::string Report() const {
        std::string out = std::to_string(lines.size()) + " mismatches";
        for (size_t i = 0; i < lines.size() && i < 20; ++i)
            out += "\n  " + lines[i];
        return out;
    }
};

TEST(AnsiCodePage, reference_table_is_complete) {
    // Every byte but the 60 lead bytes is a character; 9,604 pairs are (the user-defined area included).
    EXPECT_EQ(Cp932().size(), 196u + 9604u);
}

TEST(AnsiCodePage, every_single_byte_reads_as_the_japanese_system_reads_it_and_converts_back) {
    Mismatches m;
    std::string allSingles;
    std::u16string allCharacters;
    for (int b = 0; b < 256; ++b) {
        const std::string bytes(1, static_cast<char>(b));
        const Reference* ref = Find(b);
        m.Check(ansi::IsLeadByte(static_cast<unsigned char>(b)) == (ref == nullptr), bytes, "lead byte");
        if (!ref) {
            // A lead byte alone, at the end of a text.
            m.Check(ansi::ToUtf16(bytes) == u"\uFFFD", bytes, "lone lead byte is not U+FFFD");
            m.Check(DirectPathsAgree(bytes) && DirectPathsAgree("a" + bytes), bytes, "UTF-8 or characters");
            m.Check(ansi::FirstInvalid(bytes) == 0, bytes, "lone lead byte is valid");
            continue;
        }
        m.Check(ansi::ToUtf16(bytes) == std::u16string(1, ref->character), bytes, "character");
        m.Check(DirectPathsAgree(bytes), bytes, "UTF-8 or characters");
        m.Check(ansi::IsValid(bytes), bytes, "invalid");
        m.Check(ansi::FromUtf16(ansi::ToUtf16(bytes)) == bytes, bytes, "round trip");
        std::string normalized = bytes;
        ansi::NormalizeRoundTrip(normalized);
        m.Check(normalized == bytes, bytes, "normalized");
        allSingles += bytes;
        allCharacters += ref->character;
    }
    EXPECT_TRUE(m.lines.empty()) << m.Report();

    // The same bytes in one text, after a double-byte character, so that the ASCII bytes are read by the table too.
    const std::string text = "\x82\xA0" + allSingles;
    EXPECT_EQ(ansi::ToUtf16(text), u"あ" + allCharacters);
    EXPECT_EQ(ansi::FromUtf16(u"あ" + allCharacters), text);
    EXPECT_EQ(ansi::FromUtf8(ansi::ToUtf8(text)), text);
    EXPECT_TRUE(DirectPathsAgree(text));
}

TEST(AnsiCodePage, every_lead_byte_with_every_second_byte_reads_as_the_japanese_system_reads_it) {
    Mismatches m;
    int leads = 0;
    for (int lead = 0x80; lead < 256; ++lead) {
        if (!ansi::IsLeadByte(static_cast<unsigned char>(lead)))
            continue;
        ++leads;
        for (int second = 0; second < 256; ++second) {
            const char two[2] = {static_cast<char>(lead), static_cast<char>(second)};
            const std::string bytes(two, 2);
            const std::u16string text = ansi::ToUtf16(bytes);
            m.Check(DirectPathsAgree(bytes) && DirectPathsAgree(bytes + "\x82\xA0"), bytes, "UTF-8 or characters");
            if (const Reference* ref = Find(lead << 8 | second)) {
                m.Check(text == std::u16string(1, ref->character), bytes, "character");
                m.Check(ansi::IsValid(bytes), bytes, "invalid");
                // A character that more than one pair stands for (the NEC and IBM duplicates) converts back to
                // the pair the system prefers, as Windows does: ED 40 gives FA 5C, 87 90 gives 81 E0.
                m.Check(ansi::FromUtf16(std::u16string(1, ref->character)) == ref->back, bytes, "converts back");
                std::string normalized = bytes;
                ansi::NormalizeRoundTrip(normalized);
                m.Check(normalized == ref->back, bytes, "normalized");
                continue;
            }
            m.Check(ansi::FirstInvalid(bytes) == 0, bytes, "no character, yet valid");
            // An unassigned pair is one U+FFFD; a byte that cannot follow a lead byte is read on its own.
            std::u16string expected = u"\uFFFD";
            if (!IsSecondByte(second))
                expected += ansi::ToUtf16(std::string(1, two[1]));
            m.Check(text == expected, bytes, "no character, yet not U+FFFD");
        }
    }
    EXPECT_EQ(leads, 60);
    EXPECT_TRUE(m.lines.empty()) << m.Report();
    // The reference's preferred forms are those of the system.
    EXPECT_EQ(Find(0xED40)->back, "\xFA\x5C");
    EXPECT_EQ(Find(0x8790)->back, "\x81\xE0");
}

} // namespace

TEST(AnsiCodePage, backslash_stays_a_backslash_and_japanese_converts_both_ways) {
    EXPECT_EQ(ansi::ToUtf8("C:\\x"), "C:\\x");
    EXPECT_EQ(ansi::ToUtf8("\x92\xC7\x89\xC1"), "追加");
    EXPECT_EQ(ansi::FromUtf8("更新"), "\x8D\x58\x90\x56");
    EXPECT_EQ(ansi::FromUtf8("ｱ"), "\xB1"); // half-width katakana is one byte
    EXPECT_EQ(ansi::ToUtf16("\x95\x5C"), u"表");
}

TEST(AnsiCodePage, control_bytes_and_the_systems_extra_single_bytes_keep_their_place_in_every_path) {
    // ICU's own table swaps 0x1A, 0x1C and 0x7F and has no 0x80, 0xA0, 0xFD-0xFF.
    EXPECT_EQ(ansi::ToUtf8("\x1A\x1C\x7F"), "\x1A\x1C\x7F");
    EXPECT_EQ(ansi::ToUtf8("\x95\x5C\x1A\x1C\x7F"), "表\x1A\x1C\x7F");
    EXPECT_EQ(ansi::ToUtf8("\x80\xA0\xFD\xFE\xFF"), "\u0080\uF8F0\uF8F1\uF8F2\uF8F3");
    EXPECT_EQ(ansi::FromUtf8("表\x1A\x1C\x7F\u0080\uF8F0\uF8F1\uF8F2\uF8F3"),
              "\x95\x5C\x1A\x1C\x7F\x80\xA0\xFD\xFE\xFF");
}

TEST(AnsiCodePage, what_is_no_character_becomes_the_replacement_character_both_ways) {
    EXPECT_EQ(ansi::ToUtf8("a\x81"), "a\uFFFD");
    EXPECT_EQ(ansi::ToUtf8("\x81\"x\x85\x40"), "\uFFFD\"x\uFFFD"); // the quotation mark after a stray lead byte stays
    EXPECT_EQ(ansi::ToUtf16("\x81\x0A"), u"\uFFFD\n");
    // Characters that CP932 lacks, outside the BMP too, become "?" as the system's default character.
    EXPECT_EQ(ansi::FromUtf8("é€😀x"), "???x");
}

TEST(AnsiCodePage, validity) {
    EXPECT_TRUE(ansi::IsValid("abc\x83\x65\xB1"));
    EXPECT_TRUE(ansi::IsValid("\x80\xA0\xFD\xFE\xFF"));
    EXPECT_FALSE(ansi::IsValid("\x81"));     // cut-off double-byte character
    EXPECT_FALSE(ansi::IsValid("\x81\x20")); // invalid second byte
    EXPECT_EQ(ansi::FirstInvalid("ab\x83\x65\x85\x40"), 4u);
}

TEST(AnsiCodePage, invalid_text_passes_the_round_trip_unchanged) {
    std::string s = "\xED\x40\x81";
    ansi::NormalizeRoundTrip(s);
    EXPECT_EQ(s, "\xED\x40\x81");
    // The system's extra single bytes show as characters, but what the reader keeps of a text with them stays
    // as it always was: the text whole.
    std::string extra = "\x80\xED\x40\xFF";
    ansi::NormalizeRoundTrip(extra);
    EXPECT_EQ(extra, "\x80\xED\x40\xFF");
    std::string ascii = "plain";
    ansi::NormalizeRoundTrip(ascii);
    EXPECT_EQ(ascii, "plain");
}
