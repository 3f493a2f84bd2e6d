#include "uTarvStrIo.h"

#include "Beside.h"
#include "EInOutError.h"
#include "FreshPages.h"
#include "NativeFile.h"
#include "ReplacingFile.h"
#include "TextReader.h"
#include "uSubProc.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace strio {

namespace {

// The format check's rule for one trimmed line.
bool PassesCheck(std::string_view t) noexcept {
    if (t.empty())
        return true;
    // The keywords begin with different letters: the first byte, folded, names the only one that may match.
    switch (static_cast<unsigned char>(t[0]) | 0x20) {
    case 't':
        return BeginsWithKeyword(t, "TXT", Case::Ignore);
    case 'n':
        return BeginsWithKeyword(t, "NumStrings", Case::Ignore);
    case 's':
        return EqualsKeyword(t, "StringInfo", Case::Ignore);
    case 'i':
        return BeginsWithKeyword(t, "ID", Case::Ignore);
    case 'v':
        return BeginsWithKeyword(t, "Value", Case::Ignore);
    default:
        return false;
    }
}

} // namespace

bool IsStrText(TextReader& reader) {
    while (!reader.Eof())
        if (!PassesCheck(Trim(reader.ReadLine())))
            return false;
    return true;
}

bool IsStrText(std::string_view bytes) {
    TextReader reader(bytes);
    return IsStrText(reader);
}

bool IsStrFile(const std::string& fileName) {
    TextReader reader(fileName);
    return !reader.IsSpecialFile() && IsStrText(reader);
}

namespace {

// The lines of the reader, trimmed, each one also put to the format check while the check still reads. The check
// tests for the end of the input before every line, as it does when it reads alone, and stops there; the reader
// does not test before the ID and Value lines of an entry, and so may go on past a 0x1A that ended the check.
class CheckedLines {
public:
    CheckedLines(TextReader& reader, bool check) : reader_(reader), checking_(check) {}

    bool Eof() { return reader_.Eof(); }
    // False when the line fails the check.
    bool Next(std::string_view& trimmed) {
        if (checking_ && reader_.Eof())
            checking_ = false; // the check ends here and the file passes it
        trimmed = Trim(reader_.ReadLine());
        return !checking_ || PassesCheck(trimmed);
    }

private:
    TextReader& reader_;
    bool checking_;
};

// Hands `add` the ID, the text and the line of the ID of each complete StringInfo / ID / Value triple, in file
// order. With `check`,
// the format check reads along and false is returned as soon as a line fails it. Once `stop` is set, reading
// ends with false.
template <typename Add>
bool ReadEntries(TextReader& reader, bool check, Add add, const std::atomic<bool>* stop = nullptr) {
    CheckedLines lines(reader, check);
    std::string_view t;
    std::string id, value; // kept from entry to entry, so that their room is reused
    while (!lines.Eof()) {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        if (!lines.Next(t))
            return false;
        if (!EqualsKeyword(t, "StringInfo", Case::Sensitive))
            continue;
        // The ID and Value lines must follow directly; a line that breaks the entry is consumed with it.
        const long long idLine = reader.LineNumber();
        if (!lines.Next(t))
            return false;
        if (!BeginsWithKeyword(t, "ID ", Case::Sensitive))
            continue;
        ExtractKeyValue(t, id);
        if (!lines.Next(t))
            return false;
        if (!BeginsWithKeyword(t, "Value ", Case::Sensitive))
            continue;
        ExtractKeyValue(t, value);
        add(id, value, idLine);
    }
    return true;
}

} // namespace

void LoadStrText(TextReader& reader, StrList& list) {
    ReadEntries(reader, false, [&list](const std::string& id, const std::string& text, long long) {
        list.push_back(StrEntry{id, text});
    });
}

void LoadStrText(TextReader& reader, PackedStrList& list) {
    ReadEntries(reader, false,
                [&list](const std::string& id, const std::string& text, long long) { list.push_back(id, text); });
}

void LoadStrText(std::string_view bytes, StrList& list) {
    TextReader reader(bytes);
    LoadStrText(reader, list);
}

void LoadCheckedStrFile(const std::string& fileName, StrList& list) {
    TextReader reader(fileName);
    // A pipe or device that took the checked file's place cannot be read.
    if (reader.IsSpecialFile())
        throw EInOutError(5);
    LoadStrText(reader, list);
}

void LoadStrText(TextReader& reader, StrList& list, std::vector<long long>& lines) {
    ReadEntries(reader, false, [&list, &lines](const std::string& id, const std::string& text, long long line) {
        list.push_back(StrEntry{id, text});
        lines.push_back(line);
    });
}

void LoadCheckedStrFile(const std::string& fileName, StrList& list, std::vector<long long>& lines) {
    TextReader reader(fileName);
    if (reader.IsSpecialFile())
        throw EInOutError(5);
    LoadStrText(reader, list, lines);
}

namespace {

// An entry takes at least 24 bytes of the file. Reserving for that many costs address space only: pages that no
// entry reaches are never touched, and the entries are never moved while they grow.
void ReserveForFile(const TextReader& reader, PackedStrList& list) {
    constexpr long long kSmallestEntry = 24;
    if (reader.Size() > 0)
        list.reserve(list.size() + static_cast<std::size_t>(reader.Size() / kSmallestEntry));
}

} // namespace

void LoadCheckedStrFile(const std::string& fileName, PackedStrList& list) {
    TextReader reader(fileName);
    // A pipe or device that took the checked file's place cannot be read.
    if (reader.IsSpecialFile())
        throw EInOutError(5);
    ReserveForFile(reader, list);
    LoadStrText(reader, list);
}

namespace {

bool CheckAndLoad(TextReader& reader, PackedStrList& list, const std::atomic<bool>* stop = nullptr) {
    return ReadEntries(
        reader, true, [&list](const std::string& id, const std::string& text, long long) { list.push_back(id, text); },
        stop);
}

// Where a large file may be read in two parts at once: the start of a line near the middle that begins no part of
// an entry. A line that is neither "StringInfo" nor an ID line ends any entry begun before it, so the line after
// it is read alike whatever came before. -1 where the file is small or no such line is found near the middle.
long long FindSecondPart(const TextReader& whole, long long partsFrom) {
    const long long size = whole.Size();
    if (size < partsFrom || size < 2)
        return -1;
    constexpr long long kLookAt = 64 * 1024;
    TextReader near(whole, size / 2, std::min(size, size / 2 + kLookAt));
    near.ReadLine(); // the rest of a line begun before
    while (!near.AtEndOfData()) {
        const long long before = near.LineNumber();
        const std::string_view t = Trim(near.ReadLine());
        if (near.LineNumber() == before || near.LastLineCut())
            return -1; // not a whole line
        if (!EqualsKeyword(t, "StringInfo", Case::Sensitive) && !BeginsWithKeyword(t, "ID ", Case::Sensitive))
            return near.Offset();
    }
    return -1;
}

// The check and the reader over what `reader` reads, in two parts at once where it is large.
bool CheckAndLoadInParts(TextReader& reader, PackedStrList& list, long long partsFrom) {
    if (!list.empty() || std::thread::hardware_concurrency() < 2)
        return CheckAndLoad(reader, list);
    long long second = -1;
    std::unique_ptr<TextReader> secondReader;
    try {
        second = FindSecondPart(reader, partsFrom);
        if (second >= 0)
            secondReader = std::make_unique<TextReader>(reader, second, -1);
    } catch (const EInOutError&) {
        second = -1; // reading in one part meets what there is to meet, in its own time
    }
    if (second < 0)
        return CheckAndLoad(reader, list);
    // The second part on a second thread into a list of its own, appended once both are read. Once the first part
    // fails, the second stops: its reading no longer counts.
    PackedStrList secondList;
    constexpr long long kSmallestEntry = 24;
    secondList.reserve(static_cast<std::size_t>((reader.Size() - second) / kSmallestEntry));
    bool secondPassed = false;
    std::exception_ptr secondFailure; // counts only where reading one after the other gets there
    std::atomic<bool> stop{false};
    reader.StopAt(second);
    bool passed = false;
    Beside(
        true,
        [&] {
            try {
                secondPassed = CheckAndLoad(*secondReader, secondList, &stop);
            } catch (...) {
                secondFailure = std::current_exception();
            }
        },
        [&] {
            try {
                passed = CheckAndLoad(reader, list);
            } catch (...) {
                stop = true;
                throw;
            }
            if (!passed || reader.MetEndOfFileMark())
                stop = true;
        });
    if (!passed)
        return false;
    if (reader.MetEndOfFileMark()) {
        // A 0x1A in the first part may end the data before the second: read the same data again, in one part.
        list.clear();
        secondList.clear();
        TextReader again(reader, 0, -1);
        return CheckAndLoad(again, list);
    }
    if (secondFailure)
        std::rethrow_exception(secondFailure);
    if (!secondPassed)
        return false;
    list.Append(std::move(secondList));
    return true;
}

} // namespace

bool CheckAndLoadStrFile(const std::string& fileName, PackedStrList& list, long long partsFrom) {
    TextReader reader(fileName);
    // A named pipe, a device or a socket is no STR file, as for IsStrFile.
    bool passed = !reader.IsSpecialFile();
    if (passed) {
        ReserveForFile(reader, list);
        passed = CheckAndLoadInParts(reader, list, partsFrom);
    }
    if (!passed)
        list.clear();
    return passed;
}

bool CheckAndLoadStrText(std::string_view bytes, PackedStrList& list, long long partsFrom) {
    TextReader reader(bytes);
    const bool passed = CheckAndLoadInParts(reader, list, partsFrom);
    if (!passed)
        list.clear();
    return passed;
}

void LoadStrFile(const std::string& fileName, StrList& list) {
    struct stat st {};
    if (!native::Stat(fileName, st) || !S_ISREG(st.st_mode))
        return;
    LoadCheckedStrFile(fileName, list);
}

PackedStrList::PackedStrList(const StrList& list) {
    entries_.reserve(list.size());
    for (const StrEntry& e : list)
        push_back(e.Id, e.Text);
}

void PackedStrList::reserve(std::size_t count) noexcept {
    try {
        entries_.reserve(count);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

void PackedStrList::push_back(std::string_view id, std::string_view text) {
    if (entries_.size() >= ready_ || entries_.data() != readyIn_)
        ReadyNextEntries();
    char* at = bytes_.Allocate(id.size() + text.size());
    entries_.push_back(Entry{at, id.size(), text.size()});
    if (!id.empty())
        std::memcpy(at, id.data(), id.size());
    if (!text.empty())
        std::memcpy(at + id.size(), text.data(), text.size());
}

void PackedStrList::Append(PackedStrList&& other) {
    // Room first: what follows cannot fail, so no entry ever points into a block this list does not hold.
    if (entries_.size() + other.entries_.size() > entries_.capacity())
        entries_.reserve(entries_.size() + other.entries_.size());
    MapFreshPages(entries_.data() + entries_.size(), other.entries_.size() * sizeof(Entry));
    bytes_.Adopt(std::move(other.bytes_));
    entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
    other.entries_.clear();
}

void PackedStrList::clear() noexcept {
    std::vector<Entry>().swap(entries_);
    bytes_.Clear();
    ready_ = 0;
    readyIn_ = nullptr;
}

void PackedStrList::ReadyNextEntries() noexcept {
    constexpr std::size_t kAhead = 1 << 18; // entries whose pages are asked for at once: a few huge pages
    const std::size_t from = entries_.data() == readyIn_ ? std::max(ready_, entries_.size()) : entries_.size();
    const std::size_t to = std::min(entries_.capacity(), from + kAhead);
    if (to > from)
        MapFreshPages(entries_.data() + from, (to - from) * sizeof(Entry));
    ready_ = std::max(to, entries_.size() + 1);
    readyIn_ = entries_.data();
}

void AppendStrHeader(std::string& out, long long count) {
    out += "TXT\r\nNumStrings ";
    out += std::to_string(count);
    out += "\r\n";
}

void AppendStrEntry(std::string& out, std::string_view id, std::string_view text) {
    out += "StringInfo\r\n\tID     ";
    AppendQuoted(out, id);
    out += "\r\n\tValue  ";
    AppendQuoted(out, text);
    out += "\r\n";
}

} // namespace strio

namespace strio {

void SaveStrFile(const std::string& fileName, std::size_t count, const std::function<StrEntryView(std::size_t)>& entry,
                 NoReader noReader) {
    constexpr size_t kChunk = 1 << 20;
    ReplacingFile file(fileName, noReader);
    std::string out;
    out.reserve(kChunk + 4096);
    AppendStrHeader(out, static_cast<long long>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const StrEntryView e = entry(i);
        AppendStrEntry(out, e.Id, e.Text);
        if (out.size() >= kChunk) {
            file.Write(out);
            out.clear();
        }
    }
    file.Write(out);
    file.Commit();
}

void SaveStrFile(const std::string& fileName, const StrList& list, NoReader noReader) {
    SaveStrFile(
        fileName, list.size(),
        [&list](std::size_t i) {
            return StrEntryView{list[i].Id, list[i].Text};
        },
        noReader);
}

} // namespace strio
