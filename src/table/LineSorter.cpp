#include "LineSorter.h"

#include "Beside.h"
#include "FreshPages.h"
#include "LocaleKey.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

namespace table {

namespace {

constexpr std::size_t kDigit = 16;            // key bytes that one sorting pass compares
constexpr std::size_t kBlock = 16u << 20;     // keys are kept in blocks of this size
constexpr std::size_t kParallelFrom = 20'000; // lines from which two threads make the keys

template <typename Byte> std::uint64_t BigEndian(const Byte* p) noexcept {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | static_cast<unsigned char>(p[i]);
    return v;
}

// Whether the first `count` bytes of two 16-byte digits are equal.
bool SameBeginning(std::uint64_t highA, std::uint64_t lowA, std::uint64_t highB, std::uint64_t lowB,
                   std::size_t count) noexcept {
    if (count == 0)
        return true;
    if (count <= 8)
        return ((highA ^ highB) >> (64 - 8 * count)) == 0;
    return highA == highB && (count == 16 ? lowA == lowB : ((lowA ^ lowB) >> (64 - 8 * (count - 8))) == 0);
}

} // namespace

// A line, its collation key and the key's bytes that the current pass compares. Keys hold no 0 byte, so a key
// that ends within a digit, padded with zeros, sorts before every longer key with the same beginning.
// Before the keys are made, the digit holds the ranks of the line's leading characters and `length` their count.
struct LineSorter::Record {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    const char* key = nullptr; // without its terminating 0
    std::uint32_t length = 0;
    std::uint32_t index = 0;

    void LoadDigit(std::size_t depth) noexcept {
        char digit[kDigit] = {};
        if (depth < length)
            std::memcpy(digit, key + depth, std::min<std::size_t>(kDigit, length - depth));
        high = BigEndian(digit);
        low = BigEndian(digit + 8);
    }
};

// What one thread needs to make keys: a collator, conversion buffers and blocks to keep the keys in.
struct LineSorter::Worker {
    LocaleCollator collator;
    std::string line;
    std::u16string folded;
    std::vector<std::unique_ptr<char[]>> blocks;
    char* free = nullptr;
    std::size_t left = 0;

    std::u16string_view Fold(const strio::StrEntryView& e) {
        line.assign(e.Id);
        line += '=';
        line += e.Text;
        FoldUtf16(line, folded);
        return folded;
    }

    void MakeKey(const strio::PackedStrList& lines, Record& r) {
        std::string_view key = collator.FoldedKey(Fold(lines[r.index]));
        key.remove_suffix(1);
        if (key.size() > left) {
            left = std::max(kBlock, key.size());
            blocks.emplace_back(new char[left]);
            free = blocks.back().get();
        }
        std::memcpy(free, key.data(), key.size());
        r.key = free;
        r.length = static_cast<std::uint32_t>(key.size());
        free += key.size();
        left -= key.size();
        r.LoadDigit(0);
    }

    void ReleaseKeys() {
        blocks.clear();
        free = nullptr;
        left = 0;
    }
};

LineSorter::LineSorter() = default;
LineSorter::~LineSorter() = default;

void LineSorter::ReadOrderAhead() {
    LocaleCollator collator;
    LeadingOrder::Of(collator);
}

LineSorter::Worker& LineSorter::Main() {
    if (workers_.empty())
        workers_.push_back(std::make_unique<Worker>());
    return *workers_[0];
}

// The ranks of each line's leading characters; the line is its name, "=" and its value.
void LineSorter::LoadLeadingDigits(const strio::PackedStrList& lines) {
    for (Record& r : records_) {
        const strio::StrEntryView e = lines[r.index];
        char head[kDigit + 1];
        std::size_t n = std::min(e.Id.size(), sizeof head);
        std::memcpy(head, e.Id.data(), n);
        if (n < sizeof head) {
            head[n++] = '=';
            const std::size_t more = std::min(e.Text.size(), sizeof head - n);
            std::memcpy(head + n, e.Text.data(), more);
            n += more;
        }
        std::uint8_t ranks[kDigit] = {};
        r.length = static_cast<std::uint32_t>(leading_->Ranks(std::string_view(head, n), ranks, kDigit));
        r.high = BigEndian(ranks);
        r.low = BigEndian(ranks + 8);
    }
}

// In the order of the leading ranks, the lines whose order they do not settle: those that share all sixteen,
// and those that share every rank of a line whose ranks end early, since that line may go anywhere among them.
void LineSorter::FindUndecided() {
    const std::size_t n = records_.size();
    for (std::size_t i = 0; i < n;) {
        const Record& first = records_[i];
        std::size_t j = i + 1;
        while (j < n && SameBeginning(records_[j].high, records_[j].low, first.high, first.low,
                                      std::min<std::size_t>(first.length, kDigit)))
            ++j;
        if (j - i > 1) {
            undecided_.emplace_back(i, j);
            for (std::size_t k = i; k < j; ++k)
                keyed_.push_back(static_cast<std::uint32_t>(k));
        }
        i = j;
    }
}

// The whole keys of the undecided lines, shared by two threads when there are many.
void LineSorter::MakeKeys(const strio::PackedStrList& lines) {
    Main();
    const std::size_t n = keyed_.size();
    const bool large = n >= kParallelFrom;
    if (large && workers_.size() < 2)
        workers_.push_back(std::make_unique<Worker>());
    const std::size_t middle = large ? n / 2 : n;
    Worker& second = *workers_.back();
    strio::Beside(
        large,
        [&] {
            for (std::size_t k = middle; k < n; ++k)
                second.MakeKey(lines, records_[keyed_[k]]);
        },
        [&] {
            for (std::size_t k = 0; k < middle; ++k)
                workers_[0]->MakeKey(lines, records_[keyed_[k]]);
        });
}

// Sorts by the keys 16 bytes at a time: a pass orders a range by one digit, and only the lines whose keys
// are equal so far go on to the next digit. Lines with equal digits stay in file order at every pass.
void LineSorter::SortByDigits() {
    struct Range {
        std::size_t begin, end, depth;
    };
    std::vector<Range> pending;
    for (auto [begin, end] : undecided_)
        pending.push_back({begin, end, 0});
    while (!pending.empty()) {
        const Range r = pending.back();
        pending.pop_back();
        std::sort(records_.begin() + static_cast<std::ptrdiff_t>(r.begin),
                  records_.begin() + static_cast<std::ptrdiff_t>(r.end), [](const Record& a, const Record& b) {
                      return std::tie(a.high, a.low, a.index) < std::tie(b.high, b.low, b.index);
                  });
        for (std::size_t i = r.begin; i < r.end;) {
            std::size_t j = i + 1;
            std::uint32_t longest = records_[i].length;
            for (; j < r.end && records_[j].high == records_[i].high && records_[j].low == records_[i].low; ++j)
                longest = std::max(longest, records_[j].length);
            if (j - i > 1 && longest <= r.depth + kDigit) {
                tied_.emplace_back(i, j);
            } else if (j - i > 1) {
                for (std::size_t k = i; k < j; ++k)
                    records_[k].LoadDigit(r.depth + kDigit);
                pending.push_back({i, j, r.depth + kDigit});
            }
            i = j;
        }
    }
}

void LineSorter::Sort(const strio::PackedStrList& lines, std::vector<std::uint32_t>& indices) {
    if (indices.size() < 2)
        return;
    if (!leading_)
        leading_ = &LeadingOrder::Of(Main().collator);
    strio::AssignFresh(records_, indices.size(), Record{});
    for (std::size_t k = 0; k < indices.size(); ++k)
        records_[k].index = indices[k];
    // File order first, so that the lines are read front to back; the merge hands them over in that order.
    auto byIndex = [](const Record& a, const Record& b) { return a.index < b.index; };
    if (!std::is_sorted(records_.begin(), records_.end(), byIndex))
        std::sort(records_.begin(), records_.end(), byIndex);
    LoadLeadingDigits(lines);
    std::sort(records_.begin(), records_.end(), [](const Record& a, const Record& b) {
        return std::tie(a.high, a.low, a.index) < std::tie(b.high, b.low, b.index);
    });
    FindUndecided();
    MakeKeys(lines);
    SortByDigits();
    for (auto [begin, end] : tied_)
        BreakTies(lines, begin, end);
    tied_.clear();
    undecided_.clear();
    std::vector<std::uint32_t>().swap(keyed_);
    for (std::size_t k = 0; k < indices.size(); ++k)
        indices[k] = records_[k].index;
    std::vector<Record>().swap(records_);
    for (auto& w : workers_)
        w->ReleaseKeys();
}

// Lines whose whole collation keys are equal, in file order: the folded texts' code units decide, and lines
// that fold alike keep file order.
void LineSorter::BreakTies(const strio::PackedStrList& lines, std::size_t begin, std::size_t end) {
    Worker& w = Main();
    std::vector<std::pair<std::u16string, std::uint32_t>> tied;
    for (std::size_t k = begin; k < end; ++k)
        tied.emplace_back(w.Fold(lines[records_[k].index]), records_[k].index);
    std::stable_sort(tied.begin(), tied.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = begin; k < end; ++k)
        records_[k].index = tied[k - begin].second;
}

} // namespace table
