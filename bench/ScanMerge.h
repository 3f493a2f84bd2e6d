#pragma once

#include "ComparisonTable.h"
#include "LocaleKey.h"
#include "Merge.h"
#include "SortProc.h"

#include <algorithm>
#include <string>
#include <vector>

// The merge as a plain scan, with no index: the entries are sorted by their whole line "ID=text", and each row
// scans the remaining entries from the first for its ID and removes the entry it takes. It costs rows x lines
// comparisons; MergeStrings must give the same table and counts, so this stays as the yardstick for tests and
// benchmarks.
namespace scan {

// The locale comparison's equality with case ignored, pair by pair as a scan asks it.
inline bool SameName(std::string_view a, std::string_view b) {
    thread_local std::string keyA;
    thread_local std::string keyB;
    keyA.clear();
    keyB.clear();
    table::AppendFoldKey(a, keyA);
    table::AppendFoldKey(b, keyB);
    return keyA == keyB;
}

inline table::MergeCounts ScanMerge(table::ComparisonTable& rows, const strio::StrList& list) {
    table::MergeCounts counts;
    counts.Loaded = static_cast<std::int64_t>(list.size());
    std::vector<strio::StrEntry> lines(list);
    table::LocaleCollator collator;
    std::stable_sort(lines.begin(), lines.end(), [&](const strio::StrEntry& a, const strio::StrEntry& b) {
        return collator.Compare(a.Id + "=" + a.Text, b.Id + "=" + b.Text) < 0;
    });
    for (std::size_t pos = 0; pos < rows.size(); ++pos) {
        table::Row& row = rows.mutableAt(pos);
        auto found = std::find_if(lines.begin(), lines.end(),
                                  [&](const strio::StrEntry& line) { return SameName(line.Id, row.Id); });
        if (found == lines.end()) {
            row.Prev = {};
            row.State = table::RowState::None;
            continue;
        }
        const std::string& value = found->Text;
        if (row.Text == value) {
            row.State = table::RowState::Identical;
            row.Prev = {};
            ++counts.Identical;
        } else {
            row.State = table::RowState::Updated;
            row.Prev = row.Text;
            row.Text = rows.Keep(value);
            ++counts.Updated;
        }
        lines.erase(found);
    }
    for (const strio::StrEntry& line : lines) {
        rows.Append(table::RowState::Added, line.Id, line.Text);
        ++counts.Added;
    }
    table::SortRows(rows, 0);
    return counts;
}

} // namespace scan
