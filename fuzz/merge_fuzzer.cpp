// Feeds files made of arbitrary bytes to the merge and to every column sort, and checks each step against the
// plain forms: the merge against the plain scan, every sort against a stable sort by SortProc.
//
// Input: lines ended by LF. A line holding a TAB is an entry of the next file, ID before the first TAB, text
// after it. An empty line merges the file gathered so far. Any other line sorts the table by the key its first
// byte names (as a signed byte, modulo 8: -7..7, where 6 and 7 name no column). The last file is merged at the
// end.
#include "ComparisonTable.h"
#include "Merge.h"
#include "ScanMerge.h"
#include "SortProc.h"
#include "uTarvStrIo.h"

#include <unicode/uloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// The merge orders lines by the user's locale; the one the program is written for.
bool UseJapaneseLocale() {
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault("ja_JP", &status);
    return U_SUCCESS(status);
}

bool SameRows(const table::ComparisonTable& a, const table::ComparisonTable& b) {
    return std::equal(a.rows().begin(), a.rows().end(), b.rows().begin(), b.rows().end(),
                      [](const table::Row& x, const table::Row& y) {
                          return x.Number == y.Number && x.State == y.State && x.Id == y.Id && x.Text == y.Text &&
                                 x.Prev == y.Prev;
                      });
}

bool SameCounts(const table::MergeCounts& a, const table::MergeCounts& b) {
    return a.Loaded == b.Loaded && a.Added == b.Added && a.Updated == b.Updated && a.Identical == b.Identical;
}

class CountingProgress final : public table::MergeProgress {
public:
    void SetMaximum(std::int64_t maximum) override {
        ++maximumCalls;
        this->maximum = maximum;
    }
    void Step(std::int64_t count) override { steps += count; }

    int maximumCalls = 0;
    std::int64_t maximum = 0;
    std::int64_t steps = 0;
};

// The sort as the plain stable sort by SortProc gives it.
void PlainSort(table::ComparisonTable& rows, std::int32_t key) {
    std::vector<std::uint32_t> order(rows.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return table::SortProc(rows.at(a), rows.at(b), key) < 0;
    });
    rows.Reorder(order);
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void Merge(table::ComparisonTable& mine, table::ComparisonTable& theirs, const strio::StrList& file) {
    CountingProgress progress;
    const table::MergeCounts a = table::MergeStrings(mine, file, &progress);
    const table::MergeCounts b = scan::ScanMerge(theirs, file);
    Check(SameRows(mine, theirs));
    Check(SameCounts(a, b));
    Check(a.Loaded == a.Added + a.Updated + a.Identical);
    Check(progress.maximumCalls == 1 && progress.steps == progress.maximum);
    for (std::size_t pos = 0; pos < mine.size(); ++pos) {
        const table::Row& row = mine.at(pos);
        Check(row.Number == pos + 1);
        Check(row.State == table::RowState::Updated || row.Prev.empty());
    }
    // Every column in both directions, and the keys that name no column.
    for (std::int32_t key = -7; key <= 7; ++key) {
        table::ComparisonTable sorted = mine;
        table::ComparisonTable plain = mine;
        table::SortRows(sorted, key);
        PlainSort(plain, key);
        Check(SameRows(sorted, plain));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool localeSet = UseJapaneseLocale();
    Check(localeSet);

    std::string_view input(reinterpret_cast<const char*>(data), size);
    table::ComparisonTable mine;
    table::ComparisonTable theirs;
    strio::StrList file;
    while (!input.empty()) {
        const std::size_t end = std::min(input.find('\n'), input.size());
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos) {
            file.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
        } else if (line.empty()) {
            Merge(mine, theirs, file);
            file.clear();
        } else {
            const std::int32_t key = static_cast<std::int8_t>(line[0]) % 8;
            table::SortRows(mine, key);
            table::SortRows(theirs, key);
            Check(SameRows(mine, theirs));
        }
    }
    Merge(mine, theirs, file);
    return 0;
}
