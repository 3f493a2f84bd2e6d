/*
 * Checks that a range of items is split into contiguous parts that cover it exactly, that an
 * exception in one part reaches the caller, and that the number of parts stays within its bounds.
 */
#include "InParts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

// Every item falls in exactly one part, the parts in order and of about equal size, whatever the cut.
TEST(InParts, every_item_is_run_once_in_parts_of_about_equal_size) {
    for (const auto& [size, parts] :
         std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 1}, {5, 3}, {7, 7}, {1000, 4}, {1001, 2}}) {
        // Atomic, so that an item wrongly given to two parts running at once counts as 2 rather
        // than being a data race.
        std::vector<std::atomic<int>> runs(size);
        std::vector<std::pair<std::size_t, std::size_t>> ranges(parts);
        strio::InParts(parts, size, [&](std::size_t part, std::size_t begin, std::size_t end) {
            // Each part writes only its own slot, so this needs no lock.
            ranges[part] = {begin, end};
            for (std::size_t i = begin; i < end; ++i)
                ++runs[i];
        });
        for (std::size_t i = 0; i < size; ++i)
            EXPECT_EQ(runs[i], 1) << size << " in " << parts << ": " << i;
        for (std::size_t p = 0; p < parts; ++p) {
            EXPECT_EQ(ranges[p].first, p == 0 ? 0 : ranges[p - 1].second);
            // 1001 items in 2 parts allow 1001 / 2 + 1 = 501 each, which a split into 501 and 500
            // meets.
            EXPECT_LE(ranges[p].second - ranges[p].first, size / parts + 1);
        }
    }
}

TEST(InParts, a_failure_of_any_part_is_thrown_here_once_all_are_done) {
    std::atomic<int> done = 0;
    EXPECT_THROW(strio::InParts(4, 400,
                                [&](std::size_t part, std::size_t, std::size_t) {
                                    if (part == 2)
                                        throw std::runtime_error("part 2");
                                    ++done;
                                }),
                 std::runtime_error);
    // The three parts that do not throw have all counted by the time the exception arrives.
    EXPECT_EQ(done, 3);
}

TEST(InParts, parts_are_no_more_than_the_items_and_the_cap_allow) {
    EXPECT_EQ(strio::PartsFor(0, 100, 8), 1u);
    // 150 items hold only one full hundred, so they stay in one part.
    EXPECT_EQ(strio::PartsFor(150, 100, 8), 1u);
    EXPECT_LE(strio::PartsFor(1'000'000, 100, 3), 3u);
    EXPECT_GE(strio::PartsFor(1'000'000, 100, 3), 1u);
}

} // namespace
