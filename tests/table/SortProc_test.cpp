#include "SortProc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace table;

namespace {

// `id` must outlive the row, which only views it.
Row WithId(std::string_view id, std::uint32_t number = 1) {
    Row r;
    r.Number = number;
    r.Id = id;
    return r;
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(SortProc, text_comparison_folds_only_ascii_letters_and_compares_unsigned_bytes) {
    struct {
        std::string a, b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},
        {"abc", "abd", -1},
        {"AB", "ABC", -1}, // the shorter first
        {"", "a", -1},
        {"A_B", "ABC", 1}, // "_" (0x5F) follows every upper-case letter
        {"A_B", "AB", 1},
        {"a[", "AZ", 1},
        {"X10", "X9", -1},            // digits as text
        {"\x82\xA0", "z", 1},         // 0x82 counts as 130, not as a negative byte
        {"\x82\x60", "\x82\x81", -1}, // full-width Ａ and ａ are not folded
        {"\xE9", "\xC9", 1},          // nor are the accented letters of other code pages
        {std::string("a\0b", 3), "a", 1},
        {"\x83\x61", "\x83\x41", 1}, // ヂ (83 61) is not folded into ア (83 41)
        {"\x83\x65", "\x83\x45", 1}, // nor テ (83 65) into ウ (83 45)
        {"\x83\x41"
         "a",
         "\x83\x41"
         "A",
         0}, // a letter after a double-byte character still folds
        {"\xB1"
         "a",
         "\xB1"
         "A",
         0},                   // so does one after a single-byte katakana
        {"a\x83", "A\x83", 0}, // a lead byte at the end has no second byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(SortProc(WithId(c.a), WithId(c.b), 3)), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(Sign(SortProc(WithId(c.a), WithId(c.b), -3)), -c.sign) << c.a << " / " << c.b;
    }
}

TEST(SortProc, each_key_names_its_field) {
    Row a{1, RowState::Updated, "b", "c", "d"};
    Row b{2, RowState::Added, "a", "d", "c"};
    EXPECT_LT(SortProc(a, b, 0), 0);
    EXPECT_LT(SortProc(a, b, 1), 0);
    EXPECT_LT(SortProc(a, b, 2), 0);
    EXPECT_GT(SortProc(a, b, 3), 0);
    EXPECT_LT(SortProc(a, b, 4), 0);
    EXPECT_GT(SortProc(a, b, 5), 0);
    EXPECT_GT(SortProc(a, b, -1), 0);
    EXPECT_EQ(SortProc(a, a, -4), 0);
}

TEST(SortProc, numbers_compare_as_numbers) {
    EXPECT_LT(SortProc(WithId("", 9999), WithId("", 10000), 1), 0);
    EXPECT_LT(SortProc(WithId("", 1001), WithId("", 10000), 0), 0);
}

std::string Ids(const ComparisonTable& t) {
    std::string s;
    for (const Row& r : t.rows())
        s.append(r.Id).append(" ");
    return s;
}

TEST(SortRows, state_column_orders_empty_then_updated_added_identical) {
    ComparisonTable t;
    t.Append(RowState::Identical, "i", "");
    t.Append(RowState::Added, "a", "");
    t.Append(RowState::None, "n", "");
    t.Append(RowState::Updated, "u", "");
    SortRows(t, 2);
    EXPECT_EQ(Ids(t), "n u a i ");
    SortRows(t, -2);
    EXPECT_EQ(Ids(t), "i a u n ");
}

TEST(SortRows, number_order_holds_past_ten_thousand_rows) {
    ComparisonTable t;
    for (int i = 0; i < 10001; ++i)
        t.Append(RowState::None, "", "");
    SortRows(t, -1);
    EXPECT_EQ(t.at(0).Number, 10001u);
    EXPECT_EQ(t.at(1).Number, 10000u);
    EXPECT_EQ(t.at(10000).Number, 1u);
    SortRows(t, 1);
    for (std::size_t pos = 0; pos < t.size(); ++pos)
        ASSERT_EQ(t.at(pos).Number, pos + 1);
}

TEST(SortRows, equal_fields_keep_their_order_in_both_directions) {
    ComparisonTable t;
    for (const char* id : {"b", "A", "a", "B", "a"})
        t.Append(RowState::None, id, "");
    SortRows(t, 3);
    EXPECT_EQ(Ids(t), "A a a b B ");
    SortRows(t, -3);
    EXPECT_EQ(Ids(t), "b B A a a ");
}

// ア ヂ イ テ ェ: the second bytes of ヂ and テ lie among the lower-case letters and are compared as they are.
TEST(SortRows, double_byte_characters_sort_by_their_own_bytes_in_every_text_column) {
    const char* texts[] = {"\x83\x41", "\x83\x61", "\x83\x43", "\x83\x65", "\x83\x46"};
    const std::vector<std::uint32_t> ascending = {1, 3, 5, 2, 4}; // ア イ ェ ヂ テ
    for (std::int32_t key : {3, 4, 5}) {
        ComparisonTable t;
        for (const char* text : texts)
            t.Append(RowState::None, text, text, text);
        for (std::int32_t direction : {1, -1}) {
            SortRows(t, key * direction);
            std::vector<std::uint32_t> numbers;
            for (const Row& r : t.rows())
                numbers.push_back(r.Number);
            std::vector<std::uint32_t> expected = ascending;
            if (direction < 0)
                std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(numbers, expected) << "key " << key * direction;
        }
    }
}

TEST(SortRows, empty_and_single_row_tables_stay_as_they_are) {
    ComparisonTable t;
    SortRows(t, 3);
    EXPECT_TRUE(t.empty());
    t.Append(RowState::None, "x", "y");
    SortRows(t, -1);
    EXPECT_EQ(Ids(t), "x ");
}

// Long common beginnings and odd bytes: the result must be what a stable sort with SortProc gives.
TEST(SortRows, equals_a_stable_sort_with_sortproc_for_every_key) {
    std::mt19937 rng(99);
    const std::string pieces[] = {"",
                                  "a",
                                  "A",
                                  "_",
                                  "0",
                                  "\x82\xA0",
                                  "\x83\x61",
                                  "\x83",
                                  std::string(1, '\0'),
                                  "\xFF",
                                  "IDS_MENU_FILE_OPEN_",
                                  "ids_menu_file_open_"};
    auto text = [&] {
        std::string s;
        for (std::size_t n = rng() % 4; n > 0; --n)
            s += pieces[rng() % std::size(pieces)];
        return s;
    };
    ComparisonTable base;
    for (int i = 0; i < 2000; ++i)
        base.Append(static_cast<RowState>(rng() % 4), text(), text(), text());
    SortRows(base, 3); // not in number order any more
    for (std::int32_t key = -5; key <= 5; ++key) {
        ComparisonTable t = base;
        std::vector<Row> expected = base.rows();
        std::stable_sort(expected.begin(), expected.end(),
                         [key](const Row& a, const Row& b) { return SortProc(a, b, key) < 0; });
        SortRows(t, key);
        for (std::size_t pos = 0; pos < t.size(); ++pos)
            ASSERT_EQ(t.at(pos).Number, expected[pos].Number) << "key " << key << " position " << pos;
    }
}

TEST(ClickedSortKey, same_column_flips_and_another_column_sorts_ascending) {
    struct {
        std::vector<int> clicks;
        std::int32_t key;
    } cases[] = {
        // clang-format off
        {{2}, 3},
        {{2, 2}, -3},
        {{2, 2, 2}, 3},
        {{0}, 1},
        {{0, 0}, -1},
        {{2, 3, 2}, 3}, // A, B, A: ascending by A
        {{2, 2, 3}, 4},
        {{4, 4, 1, 4}, 5},
        // clang-format on
    };
    for (const auto& c : cases) {
        std::int32_t key = 0;
        for (int column : c.clicks)
            key = ClickedSortKey(key, column);
        EXPECT_EQ(key, c.key);
    }
    // After a merge the remembered key is still the last click's: the same column flips it.
    EXPECT_EQ(ClickedSortKey(3, 2), -3);
}

} // namespace
