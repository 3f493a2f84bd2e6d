/*
 * Checks MergeStrings, which compares a file's entries with the table's rows and gives each row a
 * state. Named cases list the files merged in turn and the rows and counts expected afterwards;
 * further tests cover pairing order, progress, large tables and the bytes the rows point into.
 * Random files are also merged by ScanMerge, and both tables must stay the same round after round.
 * Lines are ordered by the default locale, so an environment sets that before the first test runs.
 */
#include "Merge.h"

#include "AnsiCodePage.h"
#include "ScanMerge.h"
#include "SortProc.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <array>
#include <ostream>
#include <random>

using namespace table;

namespace {

// The merge orders lines by the user's locale; these tests take the one the program is written for.
class JapaneseLocale : public ::testing::Environment {
public:
    void SetUp() override {
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault("ja_JP", &status);
        ASSERT_TRUE(U_SUCCESS(status));
    }
};
// Registered while globals are initialized, before the tests run. googletest takes ownership of
// the object, so it must not be deleted here.
const auto* const kLocale = ::testing::AddGlobalTestEnvironment(new JapaneseLocale);

struct E {
    std::string id;
    std::string text;
};

// Entries written in UTF-8 for the reader's sake, merged as code page bytes.
strio::StrList File(const std::vector<E>& entries) {
    strio::StrList list;
    for (const E& e : entries)
        list.push_back({strio::ansi::FromUtf8(e.id), strio::ansi::FromUtf8(e.text)});
    return list;
}

// "number|state|ID|text|previous" per row in display order, in UTF-8.
std::vector<std::string> Render(const ComparisonTable& t) {
    // All of a row's fields go into one string, so a single comparison of lists covers order,
    // numbers, states and texts.
    std::vector<std::string> out;
    for (const Row& r : t.rows())
        out.push_back(std::to_string(r.Number) + "|" + strio::ansi::ToUtf8(StateText(r.State)) + "|" +
                      strio::ansi::ToUtf8(r.Id) + "|" + strio::ansi::ToUtf8(r.Text) + "|" +
                      strio::ansi::ToUtf8(r.Prev));
    return out;
}

std::array<std::int64_t, 4> Numbers(const MergeCounts& c) {
    return {c.Loaded, c.Added, c.Updated, c.Identical};
}

struct MergeCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<std::vector<E>> files;  // merged in turn into an empty table
    std::vector<std::string> rows;      // after the last merge
    std::array<std::int64_t, 4> counts; // of the last merge: loaded, added, updated, identical
};

// Lines are sorted, and then each row in display order takes the first free line with its ID. In
// "rows_of_one_id_pair_with_its_lines_in_sorted_order" the last file sorts as k=a, k=b, K=c: row 1
// takes "a", row 2 takes "b", and K=c is left over and becomes row 3. That makes 3 loaded, 1
// added, 2 updated. A row with no line loses its state and its former text but keeps its ID and
// text.
const MergeCase kCases[] = {
    {"new_ids_are_appended_in_sorted_order",
     {{{"c", "3"}, {"a", "1"}, {"B", "2"}}},
     {"1|追加|a|1|", "2|追加|B|2|", "3|追加|c|3|"},
     {3, 3, 0, 0}},
    {"the_same_file_again_is_identical",
     {{{"c", "3"}, {"a", "1"}, {"B", "2"}}, {{"c", "3"}, {"a", "1"}, {"B", "2"}}},
     {"1|同一|a|1|", "2|同一|B|2|", "3|同一|c|3|"},
     {3, 0, 0, 3}},
    {"a_changed_text_is_updated_and_keeps_the_former_one",
     {{{"a", "1"}, {"b", "2"}}, {{"a", "1x"}, {"b", "2"}}},
     {"1|更新|a|1x|1", "2|同一|b|2|"},
     {2, 0, 1, 1}},
    {"an_absent_id_keeps_only_its_text",
     {{{"a", "1"}, {"b", "2"}}, {{"a", "1x"}, {"b", "2"}}, {{"b", "2"}}},
     {"1||a|1x|", "2|同一|b|2|"},
     {1, 0, 0, 1}},
    {"an_empty_list_empties_every_state", {{{"a", "1"}}, {{"a", "2"}}, {}}, {"1||a|2|"}, {0, 0, 0, 0}},
    {"an_empty_list_on_an_empty_table", {{}}, {}, {0, 0, 0, 0}},
    {"texts_compare_byte_for_byte", {{{"a", "t"}}, {{"a", "t "}}}, {"1|更新|a|t |t"}, {1, 0, 1, 0}},
    {"an_id_in_another_case_matches_and_keeps_its_spelling",
     {{{"abc", "t"}}, {{"ABC", "T"}}},
     {"1|更新|abc|T|t"},
     {1, 0, 1, 0}},
    // An entry is an ID and a text, so an ID that holds "=" is matched and kept whole.
    {"an_id_with_equals_stays_whole",
     {{{"K", "x=v"}}, {{"K=x", "v"}, {"N=1=2", "t"}}},
     {"1||K|x=v|", "2|追加|K=x|v|", "3|追加|N=1=2|t|"},
     {2, 2, 0, 0}},
    {"an_id_with_equals_matches_its_own_row", {{{"a=b", "1"}}, {{"A=B", "2"}}}, {"1|更新|a=b|2|1"}, {1, 0, 1, 0}},
    {"an_empty_id_is_an_id", {{{"", "x"}}, {{"", "x"}}}, {"1|同一||x|"}, {1, 0, 0, 1}},
    {"new_rows_follow_the_existing_ones_in_sorted_order",
     {{{"m", "1"}}, {{"z", "1"}, {"b", "1"}, {"m", "1"}}},
     {"1|同一|m|1|", "2|追加|b|1|", "3|追加|z|1|"},
     {3, 2, 0, 1}},
    // Sorted, "K=1" comes before "k=2": the row takes it, the other line becomes a second row with that ID.
    {"a_row_pairs_with_the_first_of_two_lines_in_sorted_order",
     {{{"k", "1"}}, {{"k", "2"}, {"K", "1"}}},
     {"1|同一|k|1|", "2|追加|k|2|"},
     {2, 1, 0, 1}},
    {"rows_of_one_id_pair_with_its_lines_in_sorted_order",
     {{{"k", "1"}}, {{"k", "2"}, {"K", "1"}}, {{"k", "b"}, {"k", "a"}, {"K", "c"}}},
     {"1|更新|k|a|1", "2|更新|k|b|2", "3|追加|K|c|"},
     {3, 1, 2, 0}},
    {"full_width_letters_fold_apart_from_ascii_ones",
     {{{"ａ", "x"}}, {{"Ａ", "x"}, {"A", "y"}}},
     {"1|同一|ａ|x|", "2|追加|A|y|"},
     {2, 1, 0, 1}},
    {"half_width_and_full_width_kana_are_different_ids",
     {{{"ｱ", "x"}}, {{"ア", "x"}}},
     {"1||ｱ|x|", "2|追加|ア|x|"},
     {1, 1, 0, 0}},
};

// The files merged in turn, as "{ID=text ...}".
void PrintTo(const MergeCase& c, std::ostream* os) {
    // googletest finds PrintTo by the namespace of its argument, so it has to stay in the same one
    // as MergeCase.
    for (const auto& file : c.files) {
        *os << '{';
        for (std::size_t i = 0; i < file.size(); ++i)
            *os << (i ? " " : "") << file[i].id << '=' << file[i].text;
        *os << '}';
    }
}

class MergeCases : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeCases, gives_rows_and_counts) {
    const MergeCase& c = GetParam();
    ComparisonTable t;
    MergeCounts counts;
    // Each merge overwrites the counts, so those of the last one are compared.
    for (const auto& file : c.files)
        counts = MergeStrings(t, File(file));
    EXPECT_EQ(Render(t), c.rows);
    EXPECT_EQ(Numbers(counts), c.counts);
}

INSTANTIATE_TEST_SUITE_P(Merge, MergeCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Merge, rows_take_lines_in_display_order) {
    ComparisonTable t;
    MergeStrings(t, File({{"k", "1"}}));
    MergeStrings(t, File({{"k", "2"}, {"K", "1"}}));
    // The lines sort as k=a, k=b. Row 2 takes "a" and row 1 gets "b", the reverse of what number
    // order would give. The expected list starts with row 1 because the merge also puts the rows
    // back in number order.
    SortRows(t, -1); // row 2 is now visited first and takes the first line
    MergeStrings(t, File({{"k", "b"}, {"k", "a"}}));
    EXPECT_EQ(Render(t), (std::vector<std::string>{"1|更新|k|b|1", "2|更新|k|a|2"}));
}

TEST(Merge, ids_with_bytes_that_are_no_character_match_only_themselves) {
    ComparisonTable t;
    MergeStrings(t, {{"\x81", "a"}, {"\x82", "b"}, {"\x81 X", "c"}});
    // "\x81" has no line here and must lose its state; it would keep one if broken bytes were all
    // taken for the same character. "\x81 x" still finds "\x81 X", since the ASCII letters after
    // the broken byte ignore case.
    MergeCounts c = MergeStrings(t, {{"\x82", "b"}, {"\x81 x", "c"}});
    ASSERT_EQ(t.size(), 3u);
    std::map<std::string, RowState> state;
    for (const Row& r : t.rows())
        state[std::string(r.Id)] = r.State;
    EXPECT_EQ(state["\x81"], RowState::None);
    EXPECT_EQ(state["\x82"], RowState::Identical);
    EXPECT_EQ(state["\x81 X"], RowState::Identical);
    EXPECT_EQ(Numbers(c), (std::array<std::int64_t, 4>{2, 0, 0, 2}));
}

// Checks the order of calls while the merge runs: the maximum is set before any step, and a step
// counts 1 or 2. The totals are left for the test to compare.
class Recorder : public MergeProgress {
public:
    void SetMaximum(std::int64_t maximum) override {
        ++maximumCalls;
        this->maximum = maximum;
        EXPECT_EQ(steps, 0) << "the maximum comes first";
    }
    void Step(std::int64_t count) override {
        EXPECT_TRUE(count == 1 || count == 2);
        steps += count;
    }
    int maximumCalls = 0;
    std::int64_t maximum = -1;
    std::int64_t steps = 0;
};

TEST(Merge, progress_steps_add_up_to_lines_plus_rows) {
    ComparisonTable t;
    const std::vector<std::vector<E>> files = {
        {},
        {{"a", "1"}, {"b", "2"}, {"b", "3"}},
        {{"a", "1"}, {"c", "2"}},
        {},
    };
    for (const auto& file : files) {
        Recorder progress;
        // Taken before the merge, since the merge adds rows. The four files give 0, 3, 5 and 4:
        // the third has 2 lines for 3 rows, the last no lines for the 4 rows there are by then.
        const std::int64_t expected = static_cast<std::int64_t>(file.size() + t.size());
        MergeStrings(t, File(file), &progress);
        EXPECT_EQ(progress.maximumCalls, 1);
        EXPECT_EQ(progress.maximum, expected);
        EXPECT_EQ(progress.steps, expected);
    }
}

TEST(Merge, ten_thousand_rows_and_more_stay_in_number_order) {
    strio::StrList file;
    // 7919 and 12345 have no common factor, so the remainders run through 0 to 12344 once each,
    // out of order: every ID is different.
    for (int i = 0; i < 12345; ++i)
        file.push_back({"ID" + std::to_string(i * 7919 % 12345), std::to_string(i)});
    ComparisonTable t;
    MergeStrings(t, file);
    // The same entries in another order must still find their rows; only "ZZ" is new, so it gets
    // position 12345 and Number 12346.
    std::shuffle(file.begin(), file.end(), std::mt19937(7));
    file.push_back({"ZZ", "new"});
    MergeCounts c = MergeStrings(t, file);
    ASSERT_EQ(t.size(), 12346u);
    for (std::size_t pos = 0; pos < t.size(); ++pos)
        ASSERT_EQ(t.at(pos).Number, pos + 1);
    EXPECT_EQ(t.at(12345).Id, "ZZ");
    EXPECT_EQ(Numbers(c), (std::array<std::int64_t, 4>{12346, 1, 0, 12345}));
}

// Random files over a small set of names that collide in every way the comparison knows; each merge must
// leave the table exactly as the plain scan does, and keep the table's invariants.
TEST(Merge, equals_the_plain_scan_on_random_files) {
    auto sj = [](const char* utf8) { return strio::ansi::FromUtf8(utf8); };
    const std::vector<std::string> ids = {"a",      "A",      "b",      "ab",   "AB",     "a=b",    "A=B",
                                          "=",      "",       "a1",     "a_",   sj("ａ"), sj("Ａ"), sj("ｱ"),
                                          sj("ア"), sj("あ"), sj("表"), "\x81", "\x82",   "\x81 A", "\x81 a"};
    const std::vector<std::string> texts = {"", "1", "2", "x=y", "X", sj("テキスト")};
    // The fixed seed makes every run draw the same files, so a trial and round named in a failure
    // can be repeated.
    std::mt19937 rng(12345);
    auto pick = [&rng](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
    for (int trial = 0; trial < 150; ++trial) {
        ComparisonTable mine;
        ComparisonTable theirs;
        for (int round = 0; round < 4; ++round) {
            strio::StrList file;
            // A file has 0 to 13 entries, drawn with repeats from the 21 IDs, so one ID often
            // occurs several times, also in both letter cases.
            for (std::size_t n = rng() % 14; n > 0; --n)
                file.push_back({pick(ids), pick(texts)});
            if (rng() % 3 == 0) {
                // Gives keys from -5 to 5. The cast comes before the subtraction, which would
                // otherwise wrap on the unsigned remainder. Both tables are sorted by the same
                // key, because display order decides which row takes which line.
                std::int32_t key = static_cast<std::int32_t>(rng() % 11) - 5;
                SortRows(mine, key);
                SortRows(theirs, key);
            }
            MergeCounts a = MergeStrings(mine, file);
            MergeCounts b = scan::ScanMerge(theirs, file);
            // Stops at the first difference: later rounds merge into the same tables and would
            // only repeat it.
            ASSERT_EQ(Render(mine), Render(theirs)) << "trial " << trial << " round " << round;
            ASSERT_EQ(Numbers(a), Numbers(b));
            EXPECT_EQ(a.Loaded, a.Added + a.Updated + a.Identical);
            for (std::size_t pos = 0; pos < mine.size(); ++pos) {
                const Row& r = mine.at(pos);
                EXPECT_EQ(r.Number, pos + 1);
                // A former text belongs to an Updated row alone; in any other state it must be
                // empty.
                EXPECT_TRUE(r.State == RowState::Updated || r.Prev.empty());
            }
        }
    }
}

} // namespace

// The rows point into the bytes of the files merged, which the table holds; after many merges that replace every
// text, the bytes no row points to any more are let go, and every row still reads what it was given.
TEST(Merge, rows_keep_their_texts_through_many_merges_and_unused_bytes_are_let_go) {
    ComparisonTable t;
    constexpr int kIds = 2000;
    // No two texts are equal, so every merge after the first updates every row. Merge 1, ID 5
    // gives 1500 times "b" and then 2005.
    const auto text = [](int merge, int id) {
        return std::string(1500, static_cast<char>('a' + merge % 26)) + std::to_string(merge * kIds + id);
    };
    for (int merge = 0; merge < 16; ++merge) {
        strio::StrList list;
        for (int id = kIds - 1; id >= 0; --id)
            list.push_back({"ID" + std::to_string(id), text(merge, id)});
        MergeStrings(t, list);
        ASSERT_EQ(t.size(), static_cast<std::size_t>(kIds));
        std::size_t used = 0;
        for (const Row& row : t.rows()) {
            const int id = std::stoi(std::string(row.Id.substr(2)));
            ASSERT_EQ(row.Text, text(merge, id)) << merge;
            ASSERT_EQ(row.Prev, merge == 0 ? std::string() : text(merge - 1, id)) << merge;
            used += row.Id.size() + row.Text.size() + row.Prev.size();
        }
        // Each merge brings about 3 MB of texts, and the rows use about twice that, for the
        // current and the former ones. Keeping all 16 files would take about 48 MB, so the bound,
        // which follows the bytes in use, requires old ones to be released along the way.
        EXPECT_LE(t.HeldBytes(), 2 * used + 4 * strio::ByteBlocks::kBlock) << merge;
    }
    // A copy holds bytes of its own.
    const ComparisonTable copy = t;
    // With the original cleared, the copy can only read correctly from its own bytes. The last
    // merge was 15, so the former texts are those of 14.
    t.Clear();
    for (const Row& row : copy.rows()) {
        const int id = std::stoi(std::string(row.Id.substr(2)));
        ASSERT_EQ(row.Text, text(15, id));
        ASSERT_EQ(row.Prev, text(14, id));
    }
}

// A merge cut short, at any point, leaves every row reading bytes the table holds: it can be read, copied and
// merged into again.
TEST(Merge, a_merge_cut_short_leaves_rows_the_table_holds) {
    // A type of its own, so that EXPECT_THROW accepts only the exception thrown by the progress
    // object.
    struct Cut {};
    class CuttingProgress final : public MergeProgress {
    public:
        explicit CuttingProgress(std::int64_t at) : at_(at) {}
        void SetMaximum(std::int64_t) override {}
        // Throws in the first call that brings the sum to `at_` or beyond, since a step may count
        // more than 1.
        void Step(std::int64_t count) override {
            if ((done_ += count) >= at_)
                throw Cut();
        }

    private:
        std::int64_t at_, done_ = 0;
    };
    // The version spreads the IDs: 0 gives ID0, ID1, ID2, version 1 gives ID0, ID2, ID4. Merging
    // version 1 over version 0 therefore updates some rows, adds others and leaves the rest
    // without a line.
    const auto file = [](int n, int version) {
        strio::StrList list;
        for (int i = n - 1; i >= 0; --i)
            list.push_back(
                {"ID" + std::to_string(i * (version + 1)), std::string(50, 'a' + version) + std::to_string(i)});
        return list;
    };
    // Reads every byte behind each row's three views, so a view into released bytes is really used
    // and not just copied.
    const auto readAll = [](const ComparisonTable& t) {
        std::size_t sum = 0;
        for (const Row& r : t.rows())
            for (std::string_view v : {r.Id, r.Text, r.Prev})
                for (char c : v)
                    sum += static_cast<unsigned char>(c);
        return sum;
    };
    // The steps are the 2000 lines and the 1000 rows already there. The values cut the merge at
    // its first step, at several points between and at its very last step.
    for (std::int64_t at : {1, 50, 400, 1500, 2500, 3000}) { // 3000 steps in all
        ComparisonTable t;
        MergeStrings(t, file(1000, 0));
        CuttingProgress cut(at);
        EXPECT_THROW(MergeStrings(t, file(2000, 1), &cut), Cut) << at;
        readAll(t);
        // The copy is made from the half-merged table, which is then replaced, so the next merge
        // works on bytes the copy holds itself.
        ComparisonTable copy = t;
        t = ComparisonTable();
        EXPECT_EQ(MergeStrings(copy, file(1500, 2)).Loaded, 1500) << at;
        EXPECT_GT(readAll(copy), 0u);
    }
}
