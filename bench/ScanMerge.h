#pragma once

#include "ComparisonTable.h"
#include "LocaleKey.h"
#include "Merge.h"
#include "SortProc.h"

#include <algorithm>
#include <string>
#include <vector>

// The merge as a plain scan, with no index: the lines "ID=text" are sorted whole, and each row scans the
// remaining lines from the first for its ID and removes the line it takes. It costs rows x lines comparisons;
// MergeStrings must give the same table and counts, so this stays as the yardstick for tests and benchmarks.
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
    std::vector<std::string> lines;
    lines.reserve(list.size());
    for (const strio::StrEntry& e : list)
        lines.push_back(e.Id + "=" + e.Text);
    table::LocaleCollator collator;
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const std::string& a, const std::string& b) { return collator.Compare(a, b) < 0; });
    auto name = [](const std::string& line) { return std::string_view(line).substr(0, line.find('=')); };
    for (std::size_t pos = 0; pos < rows.size(); ++pos) {
        table::Row& row = rows.mutableAt(pos);
        auto found = std::find_if(lines.begin(), lines.end(),
                                  [&](const std::string& line) { return SameName(name(line), row.Id); });
        if (found == lines.end()) {
            row.Prev.clear();
            row.State = table::RowState::None;
            continue;
        }
        std::string value = found->substr(found->find('=') + 1);
        if (row.Text == value) {
            row.State = table::RowState::Identical;
            row.Prev.clear();
            ++counts.Identical;
        } else {
            row.State = table::RowState::Updated;
            row.Prev = std::move(row.Text);
            row.Text = std::move(value);
            ++counts.Updated;
        }
        lines.erase(found);
    }
    for (const std::string& line : lines) {
        std::size_t eq = line.find('=');
        rows.Append(table::RowState::Added, line.substr(0, eq), line.substr(eq + 1));
        ++counts.Added;
    }
    table::SortRows(rows, 0);
    return counts;
}

} // namespace scan
