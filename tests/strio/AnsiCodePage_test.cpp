#include "AnsiCodePage.h"

#include <gtest/gtest.h>

using namespace strio;

TEST(AnsiCodePage, backslash_stays_a_backslash_and_japanese_converts_both_ways) {
    EXPECT_EQ(ansi::ToUtf8("C:\\x"), "C:\\x");
    EXPECT_EQ(ansi::ToUtf8("\x92\xC7\x89\xC1"), "追加");
    EXPECT_EQ(ansi::FromUtf8("更新"), "\x8D\x58\x90\x56");
    EXPECT_EQ(ansi::FromUtf8("ｱ"), "\xB1"); // half-width katakana is one byte
    EXPECT_EQ(ansi::ToUtf16("\x95\x5C"), u"表");
}

TEST(AnsiCodePage, validity) {
    EXPECT_TRUE(ansi::IsValid("abc\x83\x65\xB1"));
    EXPECT_FALSE(ansi::IsValid("\x81"));     // cut-off double-byte character
    EXPECT_FALSE(ansi::IsValid("\x81\x20")); // invalid second byte
}

TEST(AnsiCodePage, invalid_text_passes_the_round_trip_unchanged) {
    std::string s = "\xED\x40\x81";
    ansi::NormalizeRoundTrip(s);
    EXPECT_EQ(s, "\xED\x40\x81");
    std::string ascii = "plain";
    ansi::NormalizeRoundTrip(ascii);
    EXPECT_EQ(ascii, "plain");
}
