#include "Merge.h"

#include "LineSorter.h"
#include "LocaleKey.h"
#include "NameIndex.h"
#include "SortProc.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace table {

namespace {

class Stepper {
public:
    explicit Stepper(MergeProgress* progress) : progress_(progress) {}
    void SetMaximum(std::size_t maximum) const {
        if (progress_)
            progress_->SetMaximum(static_cast<std::int64_t>(maximum));
    }
    void Step(std::int64_t count) const {
        if (progress_)
            progress_->Step(count);
    }

private:
    MergeProgress* progress_;
};

// Gives a row the state of what its line says, or none; a changed text is copied into the table.
void MarkRow(ComparisonTable& rows, Row& row, strio::PackedStrList& lines, std::uint32_t line, MergeCounts& counts,
             const Stepper& stepper) {
    if (line == NameIndex::kNone) {
        row.Prev = {};
        row.State = RowState::None;
        stepper.Step(1);
        return;
    }
    const strio::StrEntryView e = lines[line];
    if (row.Text == e.Text) {
        row.State = RowState::Identical;
        row.Prev = {};
        ++counts.Identical;
    } else {
        row.State = RowState::Updated;
        row.Prev = row.Text;
        row.Text = rows.Keep(e.Text);
        ++counts.Updated;
    }
    stepper.Step(2);
}

// Gives every row, in display order, the state of what the lines say about its ID; marks the lines that rows
// took, and for each line the number of its row. Rows go in small batches: their slots, then the lines those name, are
// fetched from memory for the whole batch before the first look-up.
void MarkRows(ComparisonTable& rows, strio::PackedStrList& lines, LineSorter& sorter, std::vector<bool>& taken,
              std::vector<std::uint32_t>& rowOfLine, MergeCounts& counts, const Stepper& stepper) {
    if (lines.empty() || rows.empty()) {
        for (std::size_t pos = 0; pos < rows.size(); ++pos)
            MarkRow(rows, rows.mutableAt(pos), lines, NameIndex::kNone, counts, stepper);
        return;
    }
    NameIndex index(lines);
    index.SortGroups(lines, sorter);
    constexpr std::size_t kBatch = 16;
    std::string keys;
    std::size_t keyEnd[kBatch];
    std::size_t hash[kBatch];
    std::uint32_t line[kBatch];
    for (std::size_t first = 0; first < rows.size(); first += kBatch) {
        const std::size_t count = std::min(kBatch, rows.size() - first);
        keys.clear();
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t begin = keys.size();
            AppendFoldKey(rows.at(first + k).Id, keys);
            keyEnd[k] = keys.size();
            hash[k] = NameIndex::Hash(std::string_view(keys).substr(begin));
            index.Prefetch(hash[k]);
        }
        for (std::size_t k = 0; k < count; ++k)
            index.PrefetchLine(hash[k]);
        for (std::size_t k = 0; k < count; ++k)
            index.PrefetchName(hash[k]);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t begin = k == 0 ? 0 : keyEnd[k - 1];
            line[k] = index.Take(std::string_view(keys).substr(begin, keyEnd[k] - begin), hash[k]);
            if (line[k] != NameIndex::kNone) {
                taken[line[k]] = true;
                rowOfLine[line[k]] = rows.at(first + k).Number;
            }
        }
        for (std::size_t k = 0; k < count; ++k)
            MarkRow(rows, rows.mutableAt(first + k), lines, line[k], counts, stepper);
    }
}

// Appends the lines at `rest`, in that order, as new rows, their IDs and texts copied into the table one after the
// other, so that rows near each other have their bytes near each other too.
void AppendNewRows(ComparisonTable& rows, const strio::PackedStrList& lines, const std::vector<std::uint32_t>& rest,
                   std::vector<std::uint32_t>& rowOfLine, MergeCounts& counts, const Stepper& stepper) {
    // Room for the next merge's new rows too: growing a large table moves every row.
    const std::size_t needed = rows.size() + rest.size();
    if (needed > rows.capacity())
        rows.Reserve(needed + needed / 8);
    for (std::uint32_t i : rest) {
        const strio::StrEntryView e = lines[i];
        rowOfLine[i] = rows.Append(RowState::Added, e.Id, e.Text).Number;
        ++counts.Added;
        stepper.Step(1);
    }
}

} // namespace

MergeCounts MergeStrings(ComparisonTable& rows, const strio::StrList& list, MergeProgress* progress) {
    return MergeStrings(rows, strio::PackedStrList(list), progress);
}

MergeCounts MergeStrings(ComparisonTable& rows, strio::PackedStrList list, MergeProgress* progress) {
    const Stepper stepper(progress);
    MergeCounts counts;
    counts.Loaded = static_cast<std::int64_t>(list.size());
    stepper.SetMaximum(list.size() + rows.size());

    LineSorter sorter;
    std::vector<bool> taken(list.size());
    std::vector<std::uint32_t> rowOfLine(list.size());
    MarkRows(rows, list, sorter, taken, rowOfLine, counts, stepper);

    std::vector<std::uint32_t> rest;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!taken[i])
            rest.push_back(static_cast<std::uint32_t>(i));
    std::vector<bool>().swap(taken);
    sorter.Sort(list, rest);
    AppendNewRows(rows, list, rest, rowOfLine, counts, stepper);
    rows.SetLastFileRows(std::move(rowOfLine));
    list.clear();
    rows.ShedUnused();
    SortRows(rows, 0);
    return counts;
}

void ReadyMerge() {
    LineSorter::ReadOrderAhead();
}

std::string SummaryText(const MergeCounts& counts) {
    return "読込：" + std::to_string(counts.Loaded) + " 追加：" + std::to_string(counts.Added) +
           " 更新:" + std::to_string(counts.Updated) + " 同一：" + std::to_string(counts.Identical);
}

} // namespace table
