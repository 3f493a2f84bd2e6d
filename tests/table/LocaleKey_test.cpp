#include "LocaleKey.h"

#include "AnsiCodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unicode/ustring.h>
#include <vector>

using namespace table;

namespace {

std::string Sj(const char* utf8) {
    return strio::ansi::FromUtf8(utf8);
}

// The key of valid text the long way: the UTF-8 of the whole text's folded form.
std::string FoldedUtf8(std::string_view bytes) {
    std::u16string folded;
    FoldUtf16(bytes, folded);
    std::string utf8(folded.size() * 3, '\0');
    int32_t n = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &n, folded.data(), static_cast<int32_t>(folded.size()),
                &status);
    EXPECT_TRUE(U_SUCCESS(status));
    utf8.resize(static_cast<std::size_t>(n));
    return utf8;
}

} // namespace

TEST(LocaleKey, only_letter_case_is_ignored) {
    struct {
        std::string a, b;
        bool equal;
    } cases[] = {
        {"IDS_Menu", "ids_menu", true},
        {"abc", "abc ", false},
        {Sj("Ａ"), Sj("ａ"), true}, // full-width letters fold like any other
        {Sj("Ａ"), "A", false},     // but width is not ignored
        {Sj("ａ"), "a", false},
        {Sj("ｱ"), Sj("ア"), false},  // half-width and full-width kana differ
        {Sj("あ"), Sj("ア"), false}, // kana type is not ignored
        {Sj("Ⅰ"), Sj("ⅰ"), true},    // Roman numerals have case
        {Sj("Δ"), Sj("δ"), true},
        {Sj("Д"), Sj("д"), true},
        {Sj("表"), Sj("表"), true},
        {"\x87\x90", "\x81\xE0", true}, // two encodings of ≒ are one character
        {"", "", true},
    };
    LocaleCollator collator("ja");
    for (const auto& c : cases) {
        EXPECT_EQ(FoldKey(c.a) == FoldKey(c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(collator.Compare(c.a, c.b) == 0, c.equal) << c.a << " / " << c.b;
    }
}

TEST(LocaleKey, ascii_text_keys_by_its_lowered_bytes_and_others_by_their_folded_utf8) {
    EXPECT_EQ(FoldKey("Ab_C=1"), "ab_c=1");
    EXPECT_EQ(FoldKey(Sj("Ａb表")), "ａb表");
}

TEST(LocaleKey, every_character_keys_as_its_folded_utf8_alone_and_among_others) {
    std::vector<std::string> characters;
    for (int b = 0; b < 256; ++b) {
        if (!strio::ansi::IsLeadByte(static_cast<unsigned char>(b))) {
            characters.emplace_back(1, static_cast<char>(b));
            continue;
        }
        for (int t = 0; t < 256; ++t)
            characters.push_back({static_cast<char>(b), static_cast<char>(t)});
    }
    std::vector<std::string> valid;
    for (const std::string& c : characters) {
        if (!strio::ansi::IsValid(c))
            continue;
        valid.push_back(c);
        ASSERT_EQ(FoldKey(c), FoldedUtf8(c)) << testing::PrintToString(c);
        ASSERT_EQ(FoldKey("A" + c + "z"), FoldedUtf8("A" + c + "z")) << testing::PrintToString(c);
    }
    EXPECT_GT(valid.size(), 7000u);
    // Texts of random characters, now and then with a byte sequence that is no character.
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const std::size_t length = rng() % 12;
        for (std::size_t k = 0; k < length; ++k)
            text += rng() % 50 == 0 ? characters[rng() % characters.size()] : valid[rng() % valid.size()];
        if (strio::ansi::IsValid(text))
            ASSERT_EQ(FoldKey(text), FoldedUtf8(text)) << testing::PrintToString(text);
        else
            ASSERT_EQ(FoldKey(text)[0], '\xFF') << testing::PrintToString(text);
    }
}

TEST(LocaleKey, bytes_that_are_no_character_keep_apart) {
    // Converted, each of these would be U+FFFD and match all the others.
    EXPECT_NE(FoldKey("\x81"), FoldKey("\x82"));
    EXPECT_NE(FoldKey("\x81\x20"), FoldKey("\x82\x20"));
    EXPECT_EQ(FoldKey("\x81 X"), FoldKey("\x81 x"));
    EXPECT_EQ(FoldKey("\x81 X"), "\xFF\x81 x"); // 0xFF never starts the UTF-8 of a valid text
    // The second byte of a double-byte character is no letter: ア (83 41) and ヂ (83 61) stay apart.
    EXPECT_NE(FoldKey("\x83\x41\x80"), FoldKey("\x83\x61\x80"));
}

TEST(LocaleKey, order_is_the_locale_collation_of_the_folded_text) {
    LocaleCollator ja("ja");
    EXPECT_LT(ja.Compare("apple", "Banana"), 0); // case does not decide
    EXPECT_LT(ja.Compare("B", "b1"), 0);
    EXPECT_LT(ja.Compare(Sj("あ"), Sj("か")), 0);
    EXPECT_LT(ja.Compare("z", Sj("あ")), 0);
    // Texts that collate equal are ordered by their folded code units: あ (U+3042) before ア (U+30A2).
    EXPECT_LT(ja.Compare(Sj("あ"), Sj("ア")), 0);
    EXPECT_GT(ja.Compare(Sj("ア"), Sj("あ")), 0);
    // The locale's own rules apply: the POSIX locale orders ASCII by code, where "=" follows the digits.
    LocaleCollator posix("en_US_POSIX");
    EXPECT_GT(ja.Compare("a1", "a="), 0);
    EXPECT_LT(posix.Compare("a1", "a="), 0);
}

TEST(LocaleKey, collation_keys_order_as_compare_does) {
    LocaleCollator ja("ja");
    const std::string texts[] = {"", "a", "A=1", "a=2", "ab", Sj("Ａ"), Sj("ｱ"), Sj("ア"), Sj("漢字"), "\x81"};
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            std::string ka, kb;
            ja.AppendCollationKey(a, ka);
            ja.AppendCollationKey(b, kb);
            int byKey = CompareSortKeys(ka, kb);
            int byCompare = ja.Compare(a, b);
            if (byKey != 0) {
                EXPECT_EQ(byKey, byCompare) << a << " / " << b;
            }
        }
    }
}

// Wherever the leading ranks of two texts differ, they must order the texts as the collator does; locales with
// contractions (da aa, hu cs, cy ch), numeric digits and ignorable punctuation take the fast path only where
// it holds.
TEST(LeadingOrder, ranks_decide_as_the_collator_does) {
    const char* const locales[] = {"",
                                   "ja",
                                   "en_US_POSIX",
                                   "da",
                                   "hu",
                                   "cy",
                                   "sk",
                                   "es@collation=traditional",
                                   "de@collation=phonebook",
                                   "en@colNumeric=yes",
                                   "en@colAlternate=shifted"};
    const std::string pieces[] = {"a",  "A", "c",  "C",      "h",      "l",     "s",      "z",      "aa",  "cs",
                                  "ch", "0", "1",  "9",      "10",     "=",     "_",      "-",      " ",   "'",
                                  ".",  "~", "\\", Sj("あ"), Sj("ア"), Sj("ｱ"), Sj("・"), Sj("Ａ"), "\x81"};
    for (const char* locale : locales) {
        LocaleCollator collator(locale);
        const LeadingOrder& order = LeadingOrder::Of(collator);
        std::mt19937 rng(7);
        auto text = [&] {
            std::string s;
            for (std::size_t n = rng() % 6; n > 0; --n)
                s += pieces[rng() % std::size(pieces)];
            return s;
        };
        int decided = 0;
        for (int i = 0; i < 4000; ++i) {
            const std::string a = text(), b = text();
            std::uint8_t ra[16], rb[16];
            const std::size_t n = std::min(order.Ranks(a, ra, 16), order.Ranks(b, rb, 16));
            const std::size_t k = static_cast<std::size_t>(std::mismatch(ra, ra + n, rb).first - ra);
            if (k == n)
                continue;
            ++decided;
            ASSERT_EQ(ra[k] < rb[k], collator.Compare(a, b) < 0) << locale << ": " << a << " / " << b;
        }
        EXPECT_GT(decided, 400) << locale; // the fast path is taken in every one of them
    }
}

TEST(LeadingOrder, ranks_ascii_ids_up_to_the_first_other_character) {
    for (const char* locale : {"", "ja"}) {
        LocaleCollator collator(locale);
        const LeadingOrder& order = LeadingOrder::Of(collator);
        std::uint8_t r[16];
        EXPECT_EQ(order.Ranks("IDS_Menu-1.x=" + Sj("表"), r, 16), 13u) << locale;
        EXPECT_EQ(order.Ranks("IDS_Menu-1.x=abcdefgh", r, 16), 16u) << locale;
        EXPECT_EQ(order.Ranks("a\tb", r, 16), 1u) << locale; // control characters take no rank
    }
}
