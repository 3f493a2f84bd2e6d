#include "SortProc.h"

#include "AnsiCodePage.h"
#include "FreshPages.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace table {

namespace {

// Walks a text as the code page defines its characters: a lead byte and the byte after it form one character.
// Only the ASCII lower-case letters are mapped, to upper case; a double-byte character is taken as it is, so
// the second byte of ヂ (83 61) is not folded into that of ア (83 41).
class Folder {
public:
    unsigned char operator()(char c) noexcept {
        auto u = static_cast<unsigned char>(c);
        if (second_) {
            second_ = false;
            return u;
        }
        second_ = strio::ansi::IsLeadByte(u);
        return u >= 0x61 && u <= 0x7A ? static_cast<unsigned char>(u - 0x20) : u;
    }

private:
    bool second_ = false;
};

int CompareText(std::string_view a, std::string_view b) noexcept {
    std::size_t n = std::min(a.size(), b.size());
    Folder foldA, foldB;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = foldA(a[i]);
        unsigned char y = foldB(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::int64_t Magnitude(std::int32_t key) noexcept {
    return std::abs(static_cast<std::int64_t>(key));
}

std::string_view Field(const Row& row, std::int64_t magnitude) noexcept {
    switch (magnitude) {
    case 2:
        return StateText(row.State);
    case 3:
        return row.Id;
    case 4:
        return row.Text;
    default:
        return row.Prev;
    }
}

// Where the numbers are 1..N, number order needs no comparisons: each row goes to the place its number names.
bool OrderByNumber(const ComparisonTable& rows, bool descending, std::vector<std::uint32_t>& order) {
    const std::size_t n = rows.size();
    strio::AssignFresh(order, n, std::uint32_t{0});
    std::vector<bool> seen(n);
    for (std::size_t pos = 0; pos < n; ++pos) {
        std::uint32_t number = rows.at(pos).Number;
        if (number < 1 || number > n || seen[number - 1])
            return false;
        seen[number - 1] = true;
        order[descending ? n - number : number - 1] = static_cast<std::uint32_t>(pos);
    }
    return true;
}

struct SortItem {
    std::uint64_t high; // the field's first 16 mapped bytes, high byte first, or the row's number
    std::uint64_t low;
    std::uint32_t pos;
};

void FillPrefix(std::string_view text, SortItem& item) noexcept {
    std::uint64_t part[2] = {0, 0};
    Folder fold;
    for (std::size_t i = 0; i < 16; ++i)
        part[i / 8] = part[i / 8] << 8 | (i < text.size() ? fold(text[i]) : 0u);
    item.high = part[0];
    item.low = part[1];
}

} // namespace

int SortProc(const Row& a, const Row& b, std::int32_t key) noexcept {
    const std::int64_t m = Magnitude(key);
    int r = 0;
    if (m <= 1)
        r = a.Number < b.Number ? -1 : a.Number > b.Number ? 1 : 0;
    else if (m <= 5)
        r = CompareText(Field(a, m), Field(b, m));
    return key < 0 ? -r : r;
}

void SortRows(ComparisonTable& rows, std::int32_t key) {
    const std::size_t n = rows.size();
    if (n < 2)
        return;
    const std::int64_t m = Magnitude(key);
    const bool descending = key < 0;
    std::vector<std::uint32_t> order;
    if (m <= 1 && OrderByNumber(rows, descending, order)) {
        rows.Reorder(order);
        return;
    }
    // The fields' first bytes decide most comparisons without touching the rows again; equal fields keep
    // their order, in either direction.
    std::vector<SortItem> items;
    strio::AssignFresh(items, n, SortItem{});
    for (std::size_t pos = 0; pos < n; ++pos) {
        items[pos].pos = static_cast<std::uint32_t>(pos);
        if (m <= 1)
            items[pos].high = rows.at(pos).Number;
        else if (m <= 5)
            FillPrefix(Field(rows.at(pos), m), items[pos]);
    }
    const bool text = m >= 2 && m <= 5;
    std::sort(items.begin(), items.end(), [&](const SortItem& x, const SortItem& y) {
        if (x.high != y.high || x.low != y.low) {
            bool less = x.high < y.high || (x.high == y.high && x.low < y.low);
            return descending ? !less : less;
        }
        if (text)
            if (int r = SortProc(rows.at(x.pos), rows.at(y.pos), key))
                return r < 0;
        return x.pos < y.pos;
    });
    strio::AssignFresh(order, n, std::uint32_t{0});
    for (std::size_t i = 0; i < n; ++i)
        order[i] = items[i].pos;
    rows.Reorder(order);
}

std::int32_t ClickedSortKey(std::int32_t lastKey, int column) noexcept {
    const std::int32_t c = column + 1;
    return Magnitude(lastKey) == c ? -lastKey : c;
}

} // namespace table
