/*
 * Checks the comparison table by itself, without a merge: the texts for a row's state and number,
 * and how rows are appended, cleared and reordered. A row's Number is given when it is appended
 * and stays with it when Reorder changes its place.
 */
#include "ComparisonTable.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace table;

TEST(ComparisonTable, state_texts_are_the_code_page_bytes) {
    EXPECT_EQ(StateText(RowState::None), "");
    EXPECT_EQ(StateText(RowState::Added), "\x92\xC7\x89\xC1");     // 追加
    EXPECT_EQ(StateText(RowState::Updated), "\x8D\x58\x90\x56");   // 更新
    EXPECT_EQ(StateText(RowState::Identical), "\x93\xAF\x88\xEA"); // 同一
}

TEST(ComparisonTable, caption_is_right_aligned_in_four_characters_and_grows_beyond) {
    EXPECT_EQ(Caption(1), "   1");
    EXPECT_EQ(Caption(42), "  42");
    EXPECT_EQ(Caption(9999), "9999");
    EXPECT_EQ(Caption(10000), "10000");
    EXPECT_EQ(Caption(1234567), "1234567");
}

TEST(ComparisonTable, appended_rows_are_numbered_by_the_row_count_and_renumber_after_clear) {
    ComparisonTable t;
    t.Append(RowState::Added, "a", "1");
    Row& b = t.Append(RowState::Added, "b", "2");
    EXPECT_EQ(b.Number, 2u);
    EXPECT_EQ(b.Prev, "");
    t.Clear();
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.Append(RowState::Added, "c", "3").Number, 1u);
}

// Entry i of the order names the old position of the row that goes to place i: 4 brings "e" to the
// front, then 0 "a", 3 "d", 1 "b" and 2 "c".
TEST(ComparisonTable, reorder_moves_each_row_to_its_new_place) {
    ComparisonTable t;
    for (const char* id : {"a", "b", "c", "d", "e"})
        t.Append(RowState::Added, id, std::string(id) + "-text");
    t.Reorder({4, 0, 3, 1, 2}); // two cycles
    std::string ids;
    for (const Row& r : t.rows())
        ids += r.Id;
    EXPECT_EQ(ids, "eadbc");
    EXPECT_EQ(t.at(0).Text, "e-text");
    EXPECT_EQ(t.at(0).Number, 5u);
}

TEST(ComparisonTable, reorder_refuses_an_order_that_is_no_permutation) {
    ComparisonTable t;
    t.Append(RowState::Added, "a", "");
    t.Append(RowState::Added, "b", "");
    // For two rows these are a repeated index, an order too short and an index out of range. Each
    // must be refused before any row has moved.
    for (const std::vector<std::uint32_t>& bad : {std::vector<std::uint32_t>{1, 1}, {0}, {0, 2}}) {
        EXPECT_THROW(t.Reorder(bad), std::invalid_argument);
        EXPECT_EQ(t.at(0).Id, "a");
        EXPECT_EQ(t.at(1).Id, "b");
    }
}
