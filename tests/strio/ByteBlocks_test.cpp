#include "ByteBlocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using strio::ByteBlocks;

// Pieces of every size, from none to several blocks, stay where they were put while blocks are added, taken
// over from other blocks and moved.
TEST(ByteBlocks, pieces_stay_where_they_were_put) {
    std::vector<std::string> wanted;
    std::vector<std::string_view> kept;
    ByteBlocks blocks;
    ByteBlocks other;
    for (std::size_t size : {0ul, 1ul, 4095ul, 4096ul, 5000ul, 1ul << 20, 3ul << 20, 0ul, 17ul}) {
        for (int i = 0; i < 40; ++i) {
            wanted.push_back(std::string(size, static_cast<char>('A' + wanted.size() % 50)));
            kept.push_back((i % 2 ? blocks : other).Keep(wanted.back()));
        }
    }
    const std::size_t total = blocks.Size() + other.Size();
    blocks.Adopt(std::move(other));
    EXPECT_EQ(blocks.Size(), total);
    EXPECT_EQ(other.Size(), 0u);
    ByteBlocks moved = std::move(blocks);
    EXPECT_EQ(moved.Keep("more"), "more");
    for (std::size_t i = 0; i < wanted.size(); ++i)
        ASSERT_EQ(kept[i], wanted[i]) << i;
    EXPECT_NE(moved.Allocate(0), nullptr);
    EXPECT_NE(ByteBlocks().Allocate(0), nullptr);
}
