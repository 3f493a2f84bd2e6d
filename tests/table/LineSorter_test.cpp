#include "LineSorter.h"

#include "AnsiCodePage.h"
#include "LocaleKey.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace table;

namespace {

// Long shared beginnings make the sort fetch key parts round after round; case variants and kana that collate
// alike make whole keys tie. Enough lines for the rounds to be shared between threads. Short ASCII pieces give
// lines whose leading ranks settle their order, end early or tie, in locales with and without contractions.
TEST(LineSorter, orders_as_a_stable_sort_by_the_locale_comparison) {
    for (const char* locale : {"ja_JP", "en_US_POSIX", "da", "en@colNumeric=yes"}) {
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault(locale, &status);
        auto sj = [](const char* utf8) { return strio::ansi::FromUtf8(utf8); };
        const std::string upper = "IDS_MENU_FILE_OPEN_RECENT_", lower = "ids_menu_file_open_recent_";
        const std::string pieces[] = {upper, lower, "a", "A",      "=",      "_",     "1",        "9",   "10",
                                      "aa",  "-",   " ", sj("あ"), sj("ア"), sj("ｱ"), sj("表示"), "\x81"};
        std::mt19937 rng(5);
        auto text = [&] {
            std::string s;
            for (std::size_t n = rng() % 5; n > 0; --n)
                s += pieces[rng() % std::size(pieces)];
            return s;
        };
        strio::StrList lines;
        for (int i = 0; i < 30000; ++i)
            lines.push_back({text(), text()});
        // Whole keys made at once, then the folded code units: the order that LocaleCollator::Compare gives.
        LocaleCollator collator;
        std::vector<std::pair<std::string, std::u16string>> keys(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string whole = lines[i].Id + "=" + lines[i].Text;
            collator.AppendCollationKey(whole, keys[i].first);
            FoldUtf16(whole, keys[i].second);
        }
        std::vector<std::uint32_t> expected(lines.size());
        std::iota(expected.begin(), expected.end(), 0u);
        std::vector<std::uint32_t> sorted = expected;
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            int r = CompareSortKeys(keys[a].first, keys[b].first);
            return r != 0 ? r < 0 : CompareCodeUnits(keys[a].second, keys[b].second) < 0;
        });
        LineSorter sorter;
        sorter.Sort(strio::PackedStrList(lines), sorted);
        EXPECT_EQ(sorted, expected) << locale;
    }
}

} // namespace
