#include "StrDiagnostics.h"

#include "AnsiCodePage.h"
#include "LargePages.h"
#include "TextReader.h"
#include "uSubProc.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <string>

namespace strio {

namespace {

using Kind = Finding::Kind;


// The value after a keyword as the reader sees it, before unquoting.
std::string_view RawValue(std::string_view trimmedLine) {
    size_t space = trimmedLine.find(' ');
    return space == std::string_view::npos ? std::string_view() : Trim(trimmedLine.substr(space + 1));
}

// Finds the IDs that occur more than once without a node or a string per ID: the IDs sit end to end in one
// buffer, and the entries are sorted by the hash of their key once all are read. Keys are made again only
// for entries whose hashes meet.
class DuplicateFinder {
public:
    DuplicateFinder(const IdKeyFunction& idKey, long long sizeHint) : idKey_(idKey) {
        // An entry takes at least 24 bytes of the file.
        if (sizeHint > 0) {
            std::size_t entries = static_cast<std::size_t>(sizeHint / 24);
            ReserveOnLargePages(hashes_, entries);
            ReserveOnLargePages(idEnds_, entries);
            ReserveOnLargePages(ids_, static_cast<std::size_t>(sizeHint / 4));
        }
    }

    void Add(std::string_view id, long long line) {
        std::uint64_t hash = idKey_ ? std::hash<std::string>()(idKey_(id)) : FoldedHash(id);
        hashes_.push_back({hash, static_cast<std::uint32_t>(idEnds_.size()), line});
        ids_.append(id);
        idEnds_.push_back(ids_.size());
    }

    // For each ID that occurs more than once: its first spelling and every line, in file order.
    template <typename F> void ForEachDuplicate(F report) {
        KeepRepeatedHashes();
        std::sort(hashes_.begin(), hashes_.end(), [](const Entry& a, const Entry& b) {
            return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
        });
        std::vector<std::vector<const Entry*>> groups;
        for (std::size_t i = 0; i < hashes_.size();) {
            std::size_t end = i + 1;
            while (end < hashes_.size() && hashes_[end].hash == hashes_[i].hash)
                ++end;
            if (end - i > 1)
                Group(i, end, groups);
            i = end;
        }
        std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a[0]->index < b[0]->index; });
        for (const auto& group : groups) {
            std::vector<long long> lines;
            for (const Entry* e : group)
                lines.push_back(e->line);
            report(Id(group[0]->index), lines);
        }
    }

private:
    // Narrows the entries down to those whose hash may be shared, without sorting them all: one bit per hash
    // slot tells which slots were seen, another which were seen twice; only entries in the latter stay.
    void KeepRepeatedHashes() {
        std::uint64_t slots = 1 << 20;
        while (slots < hashes_.size() * 16)
            slots <<= 1;
        std::vector<std::uint64_t> seen(slots / 64), twice(slots / 64);
        auto bit = [](std::uint64_t slot) { return std::uint64_t(1) << (slot & 63); };
        for (const Entry& e : hashes_) {
            std::uint64_t slot = e.hash & (slots - 1);
            twice[slot >> 6] |= seen[slot >> 6] & bit(slot);
            seen[slot >> 6] |= bit(slot);
        }
        std::erase_if(hashes_, [&](const Entry& e) {
            std::uint64_t slot = e.hash & (slots - 1);
            return !(twice[slot >> 6] & bit(slot));
        });
    }

    struct Entry {
        std::uint64_t hash;
        std::uint32_t index;
        long long line;
    };

    // FNV-1a over the ID with its ASCII letters folded: the default key's hash, without making the key.
    static std::uint64_t FoldedHash(std::string_view id) {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (char c : id) {
            unsigned char b = static_cast<unsigned char>(c);
            h = (h ^ ((b >= 'A' && b <= 'Z') ? b + 0x20 : b)) * 0x100000001b3ull;
        }
        return h;
    }

    std::string KeyOf(std::string_view id) const {
        if (idKey_)
            return idKey_(id);
        std::string key(id);
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 0x20);
        return key;
    }

    // Entries [i, end) share a hash, in file order; keys that only share the hash part ways here.
    void Group(std::size_t i, std::size_t end, std::vector<std::vector<const Entry*>>& groups) const {
        std::vector<bool> taken(end - i);
        for (std::size_t a = i; a < end; ++a) {
            if (taken[a - i])
                continue;
            std::string key = KeyOf(Id(hashes_[a].index));
            std::vector<const Entry*> group = {&hashes_[a]};
            for (std::size_t b = a + 1; b < end; ++b)
                if (!taken[b - i] && KeyOf(Id(hashes_[b].index)) == key) {
                    group.push_back(&hashes_[b]);
                    taken[b - i] = true;
                }
            if (group.size() > 1)
                groups.push_back(std::move(group));
        }
    }

    std::string_view Id(std::uint32_t i) const {
        std::size_t begin = i == 0 ? 0 : idEnds_[i - 1];
        return std::string_view(ids_).substr(begin, idEnds_[i] - begin);
    }

    const IdKeyFunction& idKey_;
    std::string ids_;
    std::vector<std::size_t> idEnds_;
    std::vector<Entry> hashes_;
};

class Diagnosis {
public:
    Diagnosis(TextReader& reader, const IdKeyFunction& idKey) : reader_(reader), duplicates_(idKey, reader.Size()) {}
    std::vector<Finding> Run();

private:
    std::string_view Next(long long& lineNo);
    bool ExpectKeyword(std::string_view t, std::string_view keyword, long long lineNo, long long entryLine,
                       bool atEnd);
    void CheckQuotes(std::string_view trimmedLine, long long lineNo, const char* what);
    void Add(long long line, Kind kind, std::string message) { findings_.push_back({line, kind, std::move(message)}); }

    TextReader& reader_;
    std::vector<Finding> findings_;
    DuplicateFinder duplicates_;
    long long countLine_ = 0;
    std::string countText_;
    long long entries_ = 0;
};

// Reads one line, notes what is wrong with its bytes, and gives it trimmed.
std::string_view Diagnosis::Next(long long& lineNo) {
    lineNo = reader_.LineNumber();
    std::string_view line = reader_.ReadLine();
    if (size_t bad = ansi::FirstInvalid(line); bad != std::string::npos)
        Add(lineNo, Kind::InvalidBytes,
            "Shift_JIS の文字として正しくないバイトがあります（" + std::to_string(bad + 1) + " バイト目）");
    if (reader_.LastLineCut())
        Add(lineNo, Kind::CutByEofMark, "0x1A（EOF 記号）で行が切れています。行の残りは読まれません");
    return Trim(line);
}

bool Diagnosis::ExpectKeyword(std::string_view t, std::string_view keyword, long long lineNo, long long entryLine,
                              bool atEnd) {
    std::string spaced = std::string(keyword) + " ";
    if (BeginsWithKeyword(t, spaced, Case::Sensitive))
        return true;
    std::string entry = "StringInfo（" + std::to_string(entryLine) + " 行目）の項目は読み込まれません: ";
    std::string tab = std::string(keyword) + "\t";
    if (atEnd)
        Add(lineNo, Kind::EntryDropped, entry + std::string(keyword) + " 行の前にファイルが終わっています");
    else if (BeginsWithKeyword(t, spaced, Case::Ignore))
        Add(lineNo, Kind::KeywordCase,
            entry + "キーワード「" + std::string(t.substr(0, keyword.size())) + "」の大文字・小文字が違います（正しくは " +
                std::string(keyword) + "）");
    else if (BeginsWithKeyword(t, tab, Case::Ignore))
        Add(lineNo, Kind::TabAfterKeyword, entry + std::string(keyword) + " の後ろが空白ではなくタブです");
    else if (t.empty())
        Add(lineNo, Kind::EntryDropped, entry + std::string(keyword) + " 行の代わりに空行があります");
    else if (EqualsKeyword(t, "StringInfo", Case::Ignore))
        Add(lineNo, Kind::EntryDropped,
            entry + std::string(keyword) + " 行の代わりに StringInfo があります（この StringInfo も読み飛ばされます）");
    else
        Add(lineNo, Kind::EntryDropped, entry + std::string(keyword) + " 行がありません");
    return false;
}

void Diagnosis::CheckQuotes(std::string_view trimmedLine, long long lineNo, const char* what) {
    std::string_view v = RawValue(trimmedLine);
    if (v.empty() || v[0] != '"')
        return;
    size_t i = 1;
    bool closed = false;
    bool emptyBody = true;
    while (i < v.size()) {
        size_t q = v.find('"', i);
        if (q == std::string_view::npos)
            break;
        emptyBody = emptyBody && q == i;
        if (q + 1 < v.size() && v[q + 1] == '"') {
            emptyBody = false;
            i = q + 2;
            continue;
        }
        closed = true;
        i = q + 1;
        break;
    }
    std::string subject = std::string(what) + "の引用符が対になっていません: ";
    if (!closed && v.back() != '"')
        Add(lineNo, Kind::UnpairedQuotes, subject + "引用符ごとそのまま読み込まれます");
    else if (!closed)
        Add(lineNo, Kind::UnpairedQuotes, subject + "最後の引用符を除いて読み込まれます");
    else if (emptyBody && i < v.size())
        Add(lineNo, Kind::UnpairedQuotes, subject + "引用符ごとそのまま読み込まれます");
    else if (i < v.size())
        Add(lineNo, Kind::TextAfterQuote,
            std::string(what) + "の閉じ引用符の後ろの「" + ansi::ToUtf8(v.substr(i)) + "」は読み込まれません");
}

std::vector<Finding> Diagnosis::Run() {
    long long lineNo = 0;
    while (!reader_.Eof()) {
        std::string_view t = Next(lineNo);
        if (!EqualsKeyword(t, "StringInfo", Case::Sensitive)) {
            if (EqualsKeyword(t, "StringInfo", Case::Ignore))
                Add(lineNo, Kind::KeywordCase,
                    "キーワード「" + std::string(t) + "」の大文字・小文字が違うため、項目は読み込まれません（正しくは StringInfo）");
            else if (countLine_ == 0 && BeginsWithKeyword(t, "NumStrings", Case::Ignore))
                countLine_ = lineNo, countText_ = std::string(Trim(t.substr(10)));
            continue;
        }
        const long long entryLine = lineNo;
        bool atEnd = reader_.AtEndOfData();
        t = Next(lineNo);
        if (!ExpectKeyword(t, "ID", lineNo, entryLine, atEnd))
            continue;
        CheckQuotes(t, lineNo, "ID ");
        const long long idLine = lineNo;
        std::string id = ExtractKeyValue(t);
        atEnd = reader_.AtEndOfData();
        t = Next(lineNo);
        if (!ExpectKeyword(t, "Value", lineNo, entryLine, atEnd))
            continue;
        CheckQuotes(t, lineNo, "テキスト");
        ++entries_;
        duplicates_.Add(id, idLine);
    }
    if (long long rest = reader_.CountRest(); rest > 0)
        Add(reader_.LineNumber(), Kind::AfterEofMark,
            "0x1A（EOF 記号）以降の " + std::to_string(rest) + " バイトは読まれません");
    duplicates_.ForEachDuplicate([&](std::string_view id, const std::vector<long long>& lines) {
        std::string list;
        for (long long l : lines)
            list += (list.empty() ? "" : ", ") + std::to_string(l);
        Add(lines[0], Kind::DuplicateId,
            "ID「" + ansi::ToUtf8(id) + "」が " + std::to_string(lines.size()) + " 回あります（" + list + " 行目）");
    });
    if (countLine_ > 0) {
        long long count = -1;
        auto [end, ec] = std::from_chars(countText_.data(), countText_.data() + countText_.size(), count);
        if (ec != std::errc() || end != countText_.data() + countText_.size() || count != entries_)
            Add(countLine_, Kind::CountMismatch,
                "NumStrings の数（" + ansi::ToUtf8(countText_) + "）が読み込める項目の数（" + std::to_string(entries_) +
                    "）と違います");
    }
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const Finding& a, const Finding& b) { return a.Line < b.Line; });
    return std::move(findings_);
}

} // namespace

std::vector<Finding> DiagnoseStrText(TextReader& reader, const IdKeyFunction& idKey) {
    return Diagnosis(reader, idKey).Run();
}

std::vector<Finding> DiagnoseStrText(std::string_view bytes, const IdKeyFunction& idKey) {
    TextReader reader(bytes);
    return DiagnoseStrText(reader, idKey);
}

std::vector<Finding> DiagnoseStrFile(const std::string& fileName, const IdKeyFunction& idKey) {
    TextReader reader(fileName);
    return DiagnoseStrText(reader, idKey);
}

} // namespace strio
