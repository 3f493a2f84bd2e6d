#include "Merge.h"

#include "LocaleKey.h"
#include "SortProc.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <memory>

namespace table {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Gives every entry the name and the value of its line "ID=text": the name ends at the line's first "=", so the
// rest of an ID that holds "=" goes with the text.
void SplitAtFirstEquals(strio::StrList& lines) {
    for (strio::StrEntry& e : lines) {
        std::size_t eq = e.Id.find('=');
        if (eq == std::string::npos)
            continue;
        std::string value(e.Id, eq + 1);
        value += '=';
        value += e.Text;
        e.Id.resize(eq);
        e.Text = std::move(value);
    }
}

void WholeLine(const strio::StrEntry& e, std::string& line) {
    line.assign(e.Id);
    line += '=';
    line += e.Text;
}

// Puts lines into the order of the list sort: the whole lines by the locale comparison, lines that compare
// equal in file order. Each line's collation key is made once; the collator is opened only when needed.
class LineSorter {
public:
    void Sort(const strio::StrList& lines, std::vector<std::uint32_t>& indices) {
        if (indices.size() < 2)
            return;
        if (!collator_)
            collator_ = std::make_unique<LocaleCollator>();
        keys_.clear();
        records_.resize(indices.size());
        for (std::size_t k = 0; k < indices.size(); ++k) {
            WholeLine(lines[indices[k]], line_);
            records_[k].begin = keys_.size();
            collator_->AppendCollationKey(line_, keys_);
            records_[k].length = static_cast<std::uint32_t>(keys_.size() - records_[k].begin);
            records_[k].index = indices[k];
        }
        for (Record& r : records_)
            r.prefix = Prefix(Key(r));
        std::sort(records_.begin(), records_.end(), [&](const Record& a, const Record& b) { return Less(lines, a, b); });
        for (std::size_t k = 0; k < indices.size(); ++k)
            indices[k] = records_[k].index;
        ReleaseScratch();
    }

private:
    struct Record {
        std::uint64_t prefix; // the key's first bytes, high byte first: most comparisons end here
        std::size_t begin;
        std::uint32_t length;
        std::uint32_t index;
    };

    std::string_view Key(const Record& r) const { return std::string_view(keys_).substr(r.begin, r.length); }

    static std::uint64_t Prefix(std::string_view key) noexcept {
        std::uint64_t p = 0;
        for (std::size_t i = 0; i < 8; ++i)
            p = p << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
        return p;
    }

    bool Less(const strio::StrList& lines, const Record& a, const Record& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (int r = CompareSortKeys(Key(a), Key(b)))
            return r < 0;
        // Equal collation keys: rare, so the folded texts are made only here.
        WholeLine(lines[a.index], line_);
        FoldUtf16(line_, foldedA_);
        WholeLine(lines[b.index], line_);
        FoldUtf16(line_, foldedB_);
        if (int r = CompareCodeUnits(foldedA_, foldedB_))
            return r < 0;
        return a.index < b.index;
    }

    void ReleaseScratch() {
        // A merge into an empty table sorts every line once; its keys are not kept for the rows that follow.
        if (keys_.capacity() > (1u << 20)) {
            std::string().swap(keys_);
            std::vector<Record>().swap(records_);
        }
    }

    std::unique_ptr<LocaleCollator> collator_;
    std::string keys_;
    std::vector<Record> records_;
    std::string line_;
    std::u16string foldedA_;
    std::u16string foldedB_;
};

// The lines grouped by the fold key of their names. Each group chains its remaining lines in the order of the
// list sort, so the first remaining line with a name is found without scanning the list.
class NameIndex {
public:
    explicit NameIndex(const strio::StrList& lines) : keyEnd_(lines.size()), next_(lines.size(), kNone) {
        std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, lines.size() * 2));
        slots_.resize(slots);
        mask_ = slots - 1;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::size_t begin = keys_.size();
            AppendFoldKey(lines[i].Id, keys_);
            keyEnd_[i] = keys_.size();
            Add(static_cast<std::uint32_t>(i), std::string_view(keys_).substr(begin));
        }
    }

    // Orders the chains of the groups that hold more than one line.
    void SortGroups(const strio::StrList& lines, LineSorter& sorter) {
        std::vector<std::uint32_t> members;
        for (std::uint32_t g : multi_) {
            members.clear();
            for (std::uint32_t i = groups_[g].head; i != kNone; i = next_[i])
                members.push_back(i);
            sorter.Sort(lines, members);
            groups_[g].head = members.front();
            for (std::size_t k = 0; k + 1 < members.size(); ++k)
                next_[members[k]] = members[k + 1];
            next_[members.back()] = kNone;
        }
    }

    // Removes and returns the first remaining line whose name folds to `key`; kNone when there is none.
    std::uint32_t Take(std::string_view key) {
        std::uint32_t group = Find(key, Hash(key));
        if (group == kNone)
            return kNone;
        std::uint32_t line = groups_[group].head;
        if (line != kNone)
            groups_[group].head = next_[line];
        return line;
    }

private:
    struct Slot {
        std::uint32_t tag = 0;   // high bits of the key's hash
        std::uint32_t group = 0; // group + 1; 0 marks a free slot
    };
    struct Group {
        std::uint32_t keyLine; // the first line of the group, whose key stands for all
        std::uint32_t head;    // the first remaining line
    };

    static std::size_t Hash(std::string_view key) noexcept { return std::hash<std::string_view>{}(key); }
    static std::uint32_t Tag(std::size_t hash) noexcept { return static_cast<std::uint32_t>(hash >> 32); }

    std::string_view KeyOf(std::uint32_t line) const noexcept {
        std::size_t begin = line == 0 ? 0 : keyEnd_[line - 1];
        return std::string_view(keys_).substr(begin, keyEnd_[line] - begin);
    }

    std::uint32_t Find(std::string_view key, std::size_t hash) const noexcept {
        for (std::size_t s = hash & mask_; slots_[s].group != 0; s = (s + 1) & mask_) {
            const Slot& slot = slots_[s];
            if (slot.tag == Tag(hash) && KeyOf(groups_[slot.group - 1].keyLine) == key)
                return slot.group - 1;
        }
        return kNone;
    }

    void Add(std::uint32_t line, std::string_view key) {
        std::size_t hash = Hash(key);
        std::uint32_t group = Find(key, hash);
        if (group == kNone) {
            std::size_t s = hash & mask_;
            while (slots_[s].group != 0)
                s = (s + 1) & mask_;
            groups_.push_back(Group{line, line});
            slots_[s] = Slot{Tag(hash), static_cast<std::uint32_t>(groups_.size())};
            return;
        }
        // Lines are chained last first here; SortGroups puts them into sorted order.
        Group& g = groups_[group];
        if (g.head == g.keyLine)
            multi_.push_back(group);
        next_[line] = g.head;
        g.head = line;
    }

    std::string keys_;
    std::vector<std::size_t> keyEnd_;
    std::vector<std::uint32_t> next_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::vector<Group> groups_;
    std::vector<std::uint32_t> multi_;
};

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

// Gives every row the state of what the lines say about its ID; marks the lines that rows took.
void MarkRows(ComparisonTable& rows, strio::StrList& lines, LineSorter& sorter, std::vector<bool>& taken,
              MergeCounts& counts, const Stepper& stepper) {
    std::unique_ptr<NameIndex> index;
    if (!lines.empty()) {
        index = std::make_unique<NameIndex>(lines);
        index->SortGroups(lines, sorter);
    }
    std::string key;
    for (std::size_t pos = 0; pos < rows.size(); ++pos) {
        Row& row = rows.mutableAt(pos);
        key.clear();
        std::uint32_t line = kNone;
        if (index) {
            AppendFoldKey(row.Id, key);
            line = index->Take(key);
        }
        if (line == kNone) {
            row.Prev.clear();
            row.State = RowState::None;
            stepper.Step(1);
            continue;
        }
        taken[line] = true;
        strio::StrEntry& e = lines[line];
        if (row.Text == e.Text) {
            row.State = RowState::Identical;
            row.Prev.clear();
            ++counts.Identical;
        } else {
            row.State = RowState::Updated;
            row.Prev = std::move(row.Text);
            row.Text = std::move(e.Text);
            ++counts.Updated;
        }
        stepper.Step(2);
    }
}

} // namespace

MergeCounts MergeStrings(ComparisonTable& rows, strio::StrList list, MergeProgress* progress) {
    const Stepper stepper(progress);
    MergeCounts counts;
    counts.Loaded = static_cast<std::int64_t>(list.size());
    stepper.SetMaximum(list.size() + rows.size());
    SplitAtFirstEquals(list);

    LineSorter sorter;
    std::vector<bool> taken(list.size());
    MarkRows(rows, list, sorter, taken, counts, stepper);

    std::vector<std::uint32_t> rest;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!taken[i])
            rest.push_back(static_cast<std::uint32_t>(i));
    sorter.Sort(list, rest);
    // Only the new lines are kept while the table grows.
    strio::StrList added;
    added.reserve(rest.size());
    for (std::uint32_t i : rest)
        added.push_back(std::move(list[i]));
    strio::StrList().swap(list);
    std::vector<std::uint32_t>().swap(rest);

    rows.Reserve(rows.size() + added.size());
    for (strio::StrEntry& e : added) {
        rows.Append(RowState::Added, std::move(e.Id), std::move(e.Text));
        ++counts.Added;
        stepper.Step(1);
    }
    strio::StrList().swap(added);
    SortRows(rows, 0);
    return counts;
}

std::string SummaryText(const MergeCounts& counts) {
    return "読込：" + std::to_string(counts.Loaded) + " 追加：" + std::to_string(counts.Added) + " 更新:" +
           std::to_string(counts.Updated) + " 同一：" + std::to_string(counts.Identical);
}

} // namespace table
