#include "StrDiagnostics.h"

#include "AnsiCodePage.h"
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

std::string AsciiFolded(std::string_view id) {
    std::string key(id);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 0x20);
    return key;
}

// The value after a keyword as the reader sees it, before unquoting.
std::string_view RawValue(std::string_view trimmedLine) {
    size_t space = trimmedLine.find(' ');
    return space == std::string_view::npos ? std::string_view() : Trim(trimmedLine.substr(space + 1));
}

// Finds the IDs that occur more than once without a node or a string per ID: the keys sit end to end in one
// buffer, and the entries are sorted by the hash of their key once all are read.
class DuplicateFinder {
public:
    void Add(std::string_view key, std::string_view id, long long line) {
        hashes_.push_back({std::hash<std::string_view>()(key), static_cast<std::uint32_t>(lines_.size())});
        keyEnds_.push_back(AppendTo(keys_, key));
        idEnds_.push_back(AppendTo(ids_, id));
        lines_.push_back(line);
    }

    // For each ID that occurs more than once: its first spelling and every line, in file order.
    template <typename F> void ForEachDuplicate(F report) {
        std::sort(hashes_.begin(), hashes_.end());
        std::vector<std::vector<std::uint32_t>> groups;
        for (std::size_t i = 0; i < hashes_.size();) {
            std::size_t end = i + 1;
            while (end < hashes_.size() && hashes_[end].first == hashes_[i].first)
                ++end;
            // Entries with the same hash, in file order; keys that only share the hash part ways here.
            for (std::size_t a = i; a < end; ++a) {
                std::uint32_t first = hashes_[a].second;
                if (first == kTaken)
                    continue;
                std::vector<std::uint32_t> group = {first};
                for (std::size_t b = a + 1; b < end; ++b)
                    if (hashes_[b].second != kTaken && Key(hashes_[b].second) == Key(first)) {
                        group.push_back(hashes_[b].second);
                        hashes_[b].second = kTaken;
                    }
                if (group.size() > 1)
                    groups.push_back(std::move(group));
            }
            i = end;
        }
        std::sort(groups.begin(), groups.end());
        for (const std::vector<std::uint32_t>& group : groups) {
            std::vector<long long> lines;
            for (std::uint32_t e : group)
                lines.push_back(lines_[e]);
            report(Id(group[0]), lines);
        }
    }

private:
    static constexpr std::uint32_t kTaken = UINT32_MAX;

    static std::size_t AppendTo(std::string& buffer, std::string_view s) {
        buffer.append(s);
        return buffer.size();
    }
    static std::string_view Slice(const std::string& buffer, const std::vector<std::size_t>& ends, std::uint32_t i) {
        std::size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::string_view(buffer).substr(begin, ends[i] - begin);
    }
    std::string_view Key(std::uint32_t i) const { return Slice(keys_, keyEnds_, i); }
    std::string_view Id(std::uint32_t i) const { return Slice(ids_, idEnds_, i); }

    std::string keys_, ids_;
    std::vector<std::size_t> keyEnds_, idEnds_;
    std::vector<long long> lines_;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> hashes_; // hash of the key, entry
};

class Diagnosis {
public:
    Diagnosis(TextReader& reader, const IdKeyFunction& idKey) : reader_(reader), idKey_(idKey) {}
    std::vector<Finding> Run();

private:
    std::string_view Next(long long& lineNo);
    bool ExpectKeyword(std::string_view t, std::string_view keyword, long long lineNo, long long entryLine,
                       bool atEnd);
    void CheckQuotes(std::string_view trimmedLine, long long lineNo, const char* what);
    void Add(long long line, Kind kind, std::string message) { findings_.push_back({line, kind, std::move(message)}); }

    TextReader& reader_;
    const IdKeyFunction& idKey_;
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
        duplicates_.Add(idKey_ ? idKey_(id) : AsciiFolded(id), id, idLine);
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
