#pragma once

#include "ComparisonTable.h"

#include <cstdint>

namespace table {

struct MergeCounts {
    std::int64_t Loaded = 0;
    std::int64_t Added = 0;
    std::int64_t Updated = 0;
    std::int64_t Identical = 0;
};

// How a merge reports its progress: SetMaximum once (lines + rows), then Step calls whose counts add up to
// that maximum (one per row, one more per matched line, one per appended line).
class MergeProgress {
public:
    virtual ~MergeProgress() = default;
    virtual void SetMaximum(std::int64_t maximum) = 0;
    virtual void Step(std::int64_t count) = 0;
};

// Merges a loaded list into the table: every row gets the state of what the list says about its ID, the
// list's new IDs are appended as numbered rows in the list's sorted order, and the table is put back into
// number order. `list` is consumed. `progress` may be null.
MergeCounts MergeStrings(ComparisonTable& rows, strio::PackedStrList list, MergeProgress* progress = nullptr);
MergeCounts MergeStrings(ComparisonTable& rows, const strio::StrList& list, MergeProgress* progress = nullptr);

// Reads ahead what the first merge of a process would otherwise begin with: the locale's order of the lines'
// leading characters, which takes some milliseconds to read from the collator. Call it while the first file
// loads; a merge that starts meanwhile waits for it. Safe from any thread.
void ReadyMerge();

// "読込：R 追加：A 更新:U 同一：I", UTF-8.
std::string SummaryText(const MergeCounts& counts);

} // namespace table
