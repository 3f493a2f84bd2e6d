#pragma once

#include "uTarvStrIo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace table {

class LeadingOrder;

// Puts lines of a loaded list into the order of the merge's list sort: the whole lines "name=value" by the
// locale comparison with case ignored (see LocaleKey.h); lines that compare equal keep file order.
// Entries are taken as already split into name (Id) and value (Text).
// Lines are first ordered by the ranks of their leading ASCII characters (see LeadingOrder); only the lines that
// those leave undecided get a whole collation key.
class LineSorter {
public:
    LineSorter();
    ~LineSorter();
    LineSorter(const LineSorter&) = delete;
    LineSorter& operator=(const LineSorter&) = delete;

    // Reads the locale's order of leading characters, which the first sort of a process needs.
    static void ReadOrderAhead();

    // Sorts `indices`, positions in `lines`.
    void Sort(const strio::PackedStrList& lines, std::vector<std::uint32_t>& indices);

private:
    struct Record;
    struct Worker;

    void LoadLeadingDigits(const strio::PackedStrList& lines);
    void FindUndecided();
    void MakeKeys(const strio::PackedStrList& lines);
    void SortByDigits();
    void BreakTies(const strio::PackedStrList& lines, std::size_t begin, std::size_t end);
    Worker& Main();

    std::vector<Record> records_;
    std::vector<std::unique_ptr<Worker>> workers_;
    const LeadingOrder* leading_ = nullptr;
    std::vector<std::pair<std::size_t, std::size_t>> undecided_; // ranges that the leading ranks leave open
    std::vector<std::uint32_t> keyed_;                           // records that need a whole key
    std::vector<std::pair<std::size_t, std::size_t>> tied_;      // ranges whose whole keys are equal
};

} // namespace table
