#include "StrDiagnostics.h"

#include "AnsiCodePage.h"
#include "TextReader.h"
#include "uSubProc.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace strio {

namespace {

using Kind = Finding::Kind;

// The value after a keyword as the reader sees it, before unquoting.
std::string_view RawValue(std::string_view trimmedLine) {
    size_t space = trimmedLine.find(' ');
    return space == std::string_view::npos ? std::string_view() : Trim(trimmedLine.substr(space + 1));
}

// Finds the IDs that occur more than once with sixteen bytes per entry: the hash of its key and its line.
// Entries whose hashes meet are found through two slot bitmaps, without sorting them all; only for those, a
// second reading of the file brings back the IDs, which settle the groups and give the first spelling.
class DuplicateFinder {
public:
    using Reopen = std::function<std::unique_ptr<TextReader>()>;

    DuplicateFinder(const IdKeyFunction& idKey, long long sizeHint) : idKey_(idKey) {
        if (sizeHint > 0) { // an entry takes at least 24 bytes of the file
            try {
                probes_.reserve(static_cast<std::size_t>(sizeHint / 24)); // only a head start
            } catch (const std::bad_alloc&) {
            } catch (const std::length_error&) {
            }
        }
    }

    void Add(std::string_view id, long long line) { probes_.push_back({Hash(id), line}); }

    // For each ID that occurs more than once: its first spelling and every line, in file order. Once `stop` is
    // set, nothing more is reported.
    template <typename F> void ForEachDuplicate(const Reopen& reopen, const std::atomic<bool>* stop, F report) {
        KeepRepeatedHashes();
        if (probes_.empty() || Stopped(stop))
            return;
        std::map<long long, std::string> ids = ReadIds(reopen, stop);
        if (Stopped(stop))
            return;
        std::map<std::string, std::vector<long long>> byKey; // key -> lines, in file order
        for (const auto& [line, id] : ids)
            byKey[Key(id)].push_back(line);
        std::vector<std::vector<long long>> groups;
        for (auto& [key, lines] : byKey)
            if (lines.size() > 1)
                groups.push_back(std::move(lines));
        std::sort(groups.begin(), groups.end());
        for (const std::vector<long long>& lines : groups)
            report(ids[lines[0]], lines);
    }

private:
    struct Probe {
        std::uint64_t hash;
        long long line;
    };

    static bool Stopped(const std::atomic<bool>* stop) noexcept {
        return stop && stop->load(std::memory_order_relaxed);
    }

    // The default key folds the ASCII letters that are characters of their own; the second byte of a
    // double-byte character stays, so that ア (83 41) never meets ヂ (83 61).
    template <typename F> static void ForEachFolded(std::string_view id, F f) {
        for (std::size_t i = 0; i < id.size(); ++i) {
            unsigned char b = static_cast<unsigned char>(id[i]);
            if (ansi::IsLeadByte(b) && i + 1 < id.size()) {
                f(b);
                f(static_cast<unsigned char>(id[++i]));
            } else {
                f((b >= 'A' && b <= 'Z') ? b + 0x20 : b);
            }
        }
    }

    std::string Key(std::string_view id) const {
        std::string key;
        if (idKey_)
            idKey_(id, key);
        else
            ForEachFolded(id, [&key](unsigned char b) { key += static_cast<char>(b); });
        return key;
    }

    // FNV-1a; the default key, the ID with its ASCII letters folded, is hashed without being made.
    std::uint64_t Hash(std::string_view id) {
        std::uint64_t h = 0xcbf29ce484222325ull;
        auto mix = [&h](unsigned char b) { h = (h ^ b) * 0x100000001b3ull; };
        if (idKey_) {
            key_.clear();
            idKey_(id, key_);
            for (char c : key_)
                mix(static_cast<unsigned char>(c));
        } else {
            ForEachFolded(id, mix);
        }
        return h;
    }

    // One bit per hash slot tells which slots were seen, another which were seen twice; only entries in the
    // latter stay.
    void KeepRepeatedHashes() {
        std::uint64_t slots = 1 << 20;
        while (slots < probes_.size() * 16)
            slots <<= 1;
        std::vector<std::uint64_t> seen(slots / 64), twice(slots / 64);
        auto bit = [](std::uint64_t slot) { return std::uint64_t(1) << (slot & 63); };
        for (const Probe& e : probes_) {
            std::uint64_t slot = e.hash & (slots - 1);
            twice[slot >> 6] |= seen[slot >> 6] & bit(slot);
            seen[slot >> 6] |= bit(slot);
        }
        std::erase_if(probes_, [&](const Probe& e) {
            std::uint64_t slot = e.hash & (slots - 1);
            return !(twice[slot >> 6] & bit(slot));
        });
        // Of the entries left, only those whose whole hash another one shares.
        std::sort(probes_.begin(), probes_.end(),
                  [](const Probe& a, const Probe& b) { return a.hash != b.hash ? a.hash < b.hash : a.line < b.line; });
        std::vector<Probe> shared;
        for (std::size_t i = 0; i < probes_.size();) {
            std::size_t end = i + 1;
            while (end < probes_.size() && probes_[end].hash == probes_[i].hash)
                ++end;
            if (end - i > 1)
                shared.insert(shared.end(), probes_.begin() + static_cast<std::ptrdiff_t>(i),
                              probes_.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
        probes_.swap(shared);
    }

    // The IDs on the lines of the entries left, read again from the ID lines, which come first on their line
    // number. The first pass reads on past a 0x1A inside an entry, so this one stops only at the end of the data.
    std::map<long long, std::string> ReadIds(const Reopen& reopen, const std::atomic<bool>* stop) const {
        std::map<long long, std::string> ids;
        for (const Probe& p : probes_)
            ids.emplace(p.line, std::string());
        std::unique_ptr<TextReader> reader = reopen();
        long long last = 0;
        while (!reader->AtEndOfData() && last < ids.rbegin()->first && !Stopped(stop)) {
            long long lineNo = reader->LineNumber();
            std::string_view line = reader->ReadLine();
            if (lineNo == last)
                continue;
            last = lineNo;
            if (auto it = ids.find(lineNo); it != ids.end())
                it->second = ExtractKeyValue(Trim(line));
        }
        return ids;
    }

    const IdKeyFunction& idKey_;
    std::vector<Probe> probes_;
    std::string key_; // kept from ID to ID
};

// The bytes from `at` on that are ASCII, eight at a time: most lines of most files are all ASCII.
std::size_t AsciiRun(std::string_view bytes, std::size_t at) noexcept {
    while (at + 8 <= bytes.size()) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        if (word & 0x8080808080808080ull)
            break;
        at += 8;
    }
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80)
        ++at;
    return at;
}

class Diagnosis {
public:
    Diagnosis(TextReader& reader, const IdKeyFunction& idKey, const std::atomic<bool>* stop)
        : reader_(reader), duplicates_(idKey, reader.Size()), stop_(stop) {}
    // `reopen` gives a reader of the same bytes from their start, for the second look at duplicate IDs.
    std::vector<Finding> Run(const DuplicateFinder::Reopen& reopen);

private:
    std::string_view Next(long long& lineNo);
    bool Stopped() const noexcept { return stop_ && stop_->load(std::memory_order_relaxed); }
    bool ExpectKeyword(std::string_view t, std::string_view keyword, long long lineNo, long long entryLine, bool atEnd);
    void CheckQuotes(std::string_view trimmedLine, long long lineNo, const char* what);
    void Add(long long line, Kind kind, std::string message) { findings_.push_back({line, kind, std::move(message)}); }

    TextReader& reader_;
    std::vector<Finding> findings_;
    DuplicateFinder duplicates_;
    const std::atomic<bool>* stop_;
    long long countLine_ = 0;
    std::string countText_;
    long long entries_ = 0;
    std::string id_; // kept from entry to entry
    Utf8Lines utf8_;
};

// Reads one line, notes what is wrong with its bytes, and gives it trimmed.
std::string_view Diagnosis::Next(long long& lineNo) {
    lineNo = reader_.LineNumber();
    std::string_view line = reader_.ReadLine();
    utf8_.Add(line);
    if (size_t bad = ansi::FirstInvalid(line); bad != std::string::npos)
        Add(lineNo, Kind::InvalidBytes,
            "Shift_JIS の文字として正しくないバイトがあります（" + std::to_string(bad + 1) + " バイト目）");
    if (reader_.LastLineCut())
        Add(lineNo, Kind::CutByEofMark, "0x1A（EOF 記号）で行が切れています。行の残りは読まれません");
    return Trim(line);
}

bool Diagnosis::ExpectKeyword(std::string_view t, std::string_view keyword, long long lineNo, long long entryLine,
                              bool atEnd) {
    // The keyword and the space after it, checked in place.
    if (t.size() > keyword.size() && t[keyword.size()] == ' ' && BeginsWithKeyword(t, keyword, Case::Sensitive))
        return true;
    std::string spaced = std::string(keyword) + " ";
    std::string entry = "StringInfo（" + std::to_string(entryLine) + " 行目）の項目は読み込まれません: ";
    std::string tab = std::string(keyword) + "\t";
    if (atEnd)
        Add(lineNo, Kind::EntryDropped, entry + std::string(keyword) + " 行の前にファイルが終わっています");
    else if (BeginsWithKeyword(t, spaced, Case::Ignore))
        Add(lineNo, Kind::KeywordCase,
            entry + "キーワード「" + std::string(t.substr(0, keyword.size())) +
                "」の大文字・小文字が違います（正しくは " + std::string(keyword) + "）");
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
    const QuotedScan scan = ScanQuoted(v);
    const bool closed = scan.closed;
    const bool emptyBody = scan.bodySize == 0;
    const size_t i = scan.end;
    if (closed && i == v.size())
        return; // the usual case: the closing mark ends the value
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

std::vector<Finding> Diagnosis::Run(const DuplicateFinder::Reopen& reopen) {
    long long lineNo = 0;
    while (!reader_.Eof()) {
        if (Stopped())
            return {};
        std::string_view t = Next(lineNo);
        if (!EqualsKeyword(t, "StringInfo", Case::Sensitive)) {
            if (EqualsKeyword(t, "StringInfo", Case::Ignore))
                Add(lineNo, Kind::KeywordCase,
                    "キーワード「" + std::string(t) +
                        "」の大文字・小文字が違うため、項目は読み込まれません（正しくは StringInfo）");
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
        ExtractKeyValue(t, id_);
        atEnd = reader_.AtEndOfData();
        t = Next(lineNo);
        if (!ExpectKeyword(t, "Value", lineNo, entryLine, atEnd))
            continue;
        CheckQuotes(t, lineNo, "テキスト");
        ++entries_;
        duplicates_.Add(id_, idLine);
    }
    if (Stopped())
        return {};
    if (long long rest = reader_.CountRest(); rest > 0)
        Add(reader_.LineNumber(), Kind::AfterEofMark,
            "0x1A（EOF 記号）以降の " + std::to_string(rest) + " バイトは読まれません");
    if (Stopped())
        return {};
    duplicates_.ForEachDuplicate(reopen, stop_, [&](std::string_view id, const std::vector<long long>& lines) {
        std::string list;
        for (long long l : lines)
            list += (list.empty() ? "" : ", ") + std::to_string(l);
        Add(lines[0], Kind::DuplicateId,
            "ID「" + ansi::ToUtf8(id) + "」が " + std::to_string(lines.size()) + " 回あります（" + list + " 行目）");
    });
    if (Stopped())
        return {};
    if (countLine_ > 0) {
        long long count = -1;
        auto [end, ec] = std::from_chars(countText_.data(), countText_.data() + countText_.size(), count);
        if (ec != std::errc() || end != countText_.data() + countText_.size() || count != entries_)
            Add(countLine_, Kind::CountMismatch,
                "NumStrings の数（" + ansi::ToUtf8(countText_) + "）が読み込める項目の数（" + std::to_string(entries_) +
                    "）と違います");
    }
    // First among the findings of line 1: it explains the others.
    if (utf8_.SavedAsUtf8())
        findings_.insert(findings_.begin(), Finding{1, Kind::SavedAsUtf8, std::string(kSavedAsUtf8)});
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const Finding& a, const Finding& b) { return a.Line < b.Line; });
    return std::move(findings_);
}

} // namespace

std::vector<Finding> DiagnoseStrText(std::string_view bytes, const IdKeyFunction& idKey,
                                     const std::atomic<bool>* stop) {
    TextReader reader(bytes);
    return Diagnosis(reader, idKey, stop).Run([bytes] { return std::make_unique<TextReader>(bytes); });
}

std::vector<Finding> DiagnoseStrFile(const std::string& fileName, const IdKeyFunction& idKey,
                                     const std::atomic<bool>* stop, bool* read) {
    TextReader reader(fileName);
    if (read)
        *read = !reader.IsSpecialFile();
    return Diagnosis(reader, idKey, stop).Run([&fileName] { return std::make_unique<TextReader>(fileName); });
}

// Table 3-7 of the Unicode standard: the lead byte gives the length and the range of the second byte, which
// keeps out overlong forms, surrogates and code points past U+10FFFF.
void Utf8Lines::Check(std::string_view line) noexcept {
    for (std::size_t i = AsciiRun(line, 0); i < line.size(); i = AsciiRun(line, i)) {
        const unsigned char lead = static_cast<unsigned char>(line[i]);
        unsigned char low = 0x80, high = 0xBF;
        std::size_t length;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        else
            length = 0;
        if (length == 0 || line.size() - i < length) {
            valid_ = false;
            return;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char b = static_cast<unsigned char>(line[i + k]);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) {
                valid_ = false;
                return;
            }
        }
        outsideAscii_ = true;
        i += length;
    }
}

bool IsSavedAsUtf8(const std::string& fileName) {
    TextReader reader(fileName);
    Utf8Lines utf8;
    while (utf8.Valid() && !reader.Eof())
        utf8.Add(reader.ReadLine());
    return utf8.SavedAsUtf8();
}

bool BeginsWithUtf8ByteOrderMark(const std::string& fileName) {
    TextReader reader(fileName);
    return !reader.Eof() && reader.ReadLine().starts_with("\xEF\xBB\xBF");
}

} // namespace strio
