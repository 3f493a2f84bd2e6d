#include "LineSorter.h"

#include "LocaleKey.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>
#include <tuple>
#include <utility>

namespace table {

namespace {

constexpr std::size_t kHead = 32;              // bytes of each collation key kept while sorting
constexpr std::size_t kParallelFrom = 20'000; // lines from which two threads make the keys

std::uint64_t BigEndian(const char* p) noexcept {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | static_cast<unsigned char>(p[i]);
    return v;
}

} // namespace

// A line and the head of its collation key. Keys hold no 0 byte before their end, so a key shorter than the
// head, padded with zeros, sorts before every longer key with the same beginning.
struct LineSorter::Record {
    std::uint64_t head[kHead / 8] = {};
    std::uint32_t index = 0;
    std::uint32_t length = 0; // of the whole key, without its terminating 0

    bool HeadLess(const Record& o) const noexcept {
        return std::tie(head[0], head[1], head[2], head[3], index) <
               std::tie(o.head[0], o.head[1], o.head[2], o.head[3], o.index);
    }
    bool HeadEqual(const Record& o) const noexcept { return std::memcmp(head, o.head, sizeof head) == 0; }
};

// What one thread needs to make keys: collators and conversion buffers are not shared.
struct LineSorter::Worker {
    LocaleCollator collator;
    std::string line;
    std::u16string folded;

    std::u16string_view Fold(const strio::StrEntry& e) {
        line.assign(e.Id);
        line += '=';
        line += e.Text;
        FoldUtf16(line, folded);
        return folded;
    }

    // The whole key without its terminating 0.
    std::string_view Key(const strio::StrEntry& e) {
        std::string_view key = collator.FoldedKey(Fold(e));
        return key.substr(0, key.size() - 1);
    }

    void MakeHead(const strio::StrList& lines, Record& r) {
        std::string_view key = Key(lines[r.index]);
        char head[kHead] = {};
        std::memcpy(head, key.data(), std::min(key.size(), kHead));
        for (std::size_t w = 0; w < kHead / 8; ++w)
            r.head[w] = BigEndian(head + 8 * w);
        r.length = static_cast<std::uint32_t>(key.size());
    }
};

LineSorter::LineSorter() = default;
LineSorter::~LineSorter() = default;

LineSorter::Worker& LineSorter::Main() {
    if (workers_.empty())
        workers_.push_back(std::make_unique<Worker>());
    return *workers_[0];
}

// Each line's key is made once, in file order, which reads the list front to back; a large list is shared by
// two threads. Only the heads of the keys are kept.
void LineSorter::MakeHeads(const strio::StrList& lines) {
    Main();
    const std::size_t n = records_.size();
    if (n < kParallelFrom || std::thread::hardware_concurrency() < 2) {
        for (Record& r : records_)
            workers_[0]->MakeHead(lines, r);
        return;
    }
    if (workers_.size() < 2)
        workers_.push_back(std::make_unique<Worker>());
    const std::size_t middle = n / 2;
    std::exception_ptr failure;
    std::thread helper([&] {
        try {
            for (std::size_t k = middle; k < n; ++k)
                workers_[1]->MakeHead(lines, records_[k]);
        } catch (...) {
            failure = std::current_exception(); // rethrown by the caller once the helper is done
        }
    });
    try {
        for (std::size_t k = 0; k < middle; ++k)
            workers_[0]->MakeHead(lines, records_[k]);
    } catch (...) {
        helper.join();
        throw;
    }
    helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

void LineSorter::Sort(const strio::StrList& lines, std::vector<std::uint32_t>& indices) {
    if (indices.size() < 2)
        return;
    records_.assign(indices.size(), Record{});
    for (std::size_t k = 0; k < indices.size(); ++k)
        records_[k].index = indices[k];
    std::sort(records_.begin(), records_.end(), [](const Record& a, const Record& b) { return a.index < b.index; });
    MakeHeads(lines);
    std::sort(records_.begin(), records_.end(), [](const Record& a, const Record& b) { return a.HeadLess(b); });
    for (std::size_t i = 0; i < records_.size();) {
        std::size_t j = i + 1;
        bool longer = records_[i].length > kHead;
        for (; j < records_.size() && records_[i].HeadEqual(records_[j]); ++j)
            longer |= records_[j].length > kHead;
        if (j - i > 1 && longer)
            SortByWholeKeys(lines, i, j);
        else if (j - i > 1)
            BreakTies(lines, i, j); // whole keys equal
        i = j;
    }
    for (std::size_t k = 0; k < indices.size(); ++k)
        indices[k] = records_[k].index;
    std::vector<Record>().swap(records_);
}

// Lines whose key heads are equal: their whole keys decide, made again for these lines only.
void LineSorter::SortByWholeKeys(const strio::StrList& lines, std::size_t begin, std::size_t end) {
    Worker& w = Main();
    std::string keys;
    std::vector<std::size_t> keyEnd;
    for (std::size_t k = begin; k < end; ++k) {
        keys += w.Key(lines[records_[k].index]);
        keyEnd.push_back(keys.size());
    }
    auto keyOf = [&](std::size_t k) {
        std::size_t from = k == 0 ? 0 : keyEnd[k - 1];
        return std::string_view(keys).substr(from, keyEnd[k] - from);
    };
    std::vector<std::size_t> order(end - begin);
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    // The records are in file order here, so a stable sort keeps it among equal keys.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return CompareSortKeys(keyOf(a), keyOf(b)) < 0; });
    std::vector<Record> sorted;
    sorted.reserve(order.size());
    for (std::size_t k : order)
        sorted.push_back(records_[begin + k]);
    std::copy(sorted.begin(), sorted.end(), records_.begin() + static_cast<std::ptrdiff_t>(begin));
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        while (j < order.size() && keyOf(order[i]) == keyOf(order[j]))
            ++j;
        if (j - i > 1)
            BreakTies(lines, begin + i, begin + j);
        i = j;
    }
}

// Lines whose whole collation keys are equal, in file order: the folded texts' code units decide, and lines
// that fold alike keep file order.
void LineSorter::BreakTies(const strio::StrList& lines, std::size_t begin, std::size_t end) {
    Worker& w = Main();
    std::vector<std::pair<std::u16string, std::uint32_t>> tied;
    for (std::size_t k = begin; k < end; ++k)
        tied.emplace_back(w.Fold(lines[records_[k].index]), records_[k].index);
    std::stable_sort(tied.begin(), tied.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = begin; k < end; ++k)
        records_[k].index = tied[k - begin].second;
}

} // namespace table
