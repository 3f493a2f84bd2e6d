#include "NameIndex.h"

#include "LocaleKey.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace table;

// A plain ASCII name is hashed without its key being made: the hash must be the key's, or a name would miss its
// own group.
TEST(NameIndex, an_ascii_name_hashes_as_its_fold_key_and_others_are_left_to_their_keys) {
    std::mt19937 rng(11);
    for (int i = 0; i < 20000; ++i) {
        std::string name(rng() % 40, '\0');
        for (char& c : name)
            c = static_cast<char>(rng() % 4 == 0 ? "AZaz@[`{_09"[rng() % 11] : rng() % 0x80);
        std::size_t hash = 0;
        ASSERT_TRUE(NameIndex::HashOfAsciiName(name, hash)) << testing::PrintToString(name);
        ASSERT_EQ(hash, NameIndex::Hash(FoldKey(name))) << testing::PrintToString(name);
        if (name.empty())
            continue;
        // A byte from 0x80 up anywhere: not ASCII.
        name[rng() % name.size()] = static_cast<char>(0x80 + rng() % 0x80);
        ASSERT_FALSE(NameIndex::HashOfAsciiName(name, hash)) << testing::PrintToString(name);
    }
}
