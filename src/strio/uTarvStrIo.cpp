#include "uTarvStrIo.h"

#include "EInOutError.h"
#include "LargePages.h"
#include "ReplacingFile.h"
#include "TextReader.h"
#include "uSubProc.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace strio {

bool IsStrText(TextReader& reader) {
    while (!reader.Eof()) {
        std::string_view t = Trim(reader.ReadLine());
        if (t.empty())
            continue;
        if (BeginsWithKeyword(t, "TXT", Case::Ignore) || BeginsWithKeyword(t, "NumStrings", Case::Ignore) ||
            EqualsKeyword(t, "StringInfo", Case::Ignore) || BeginsWithKeyword(t, "ID", Case::Ignore) ||
            BeginsWithKeyword(t, "Value", Case::Ignore))
            continue;
        return false;
    }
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

void LoadStrText(TextReader& reader, StrList& list) {
    while (!reader.Eof()) {
        if (!EqualsKeyword(Trim(reader.ReadLine()), "StringInfo", Case::Sensitive))
            continue;
        // The ID and Value lines must follow directly; a line that breaks the entry is consumed with it.
        std::string_view t = Trim(reader.ReadLine());
        if (!BeginsWithKeyword(t, "ID ", Case::Sensitive))
            continue;
        std::string id = ExtractKeyValue(t);
        t = Trim(reader.ReadLine());
        if (!BeginsWithKeyword(t, "Value ", Case::Sensitive))
            continue;
        list.push_back(StrEntry{std::move(id), ExtractKeyValue(t)});
    }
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
    // An entry takes at least 24 bytes of the file. Reserving for that many costs address space only: pages
    // that no entry reaches are never touched, and the list is never moved while it grows.
    constexpr long long kSmallestEntry = 24;
    if (reader.Size() > 0)
        ReserveOnLargePages(list, list.size() + static_cast<size_t>(reader.Size() / kSmallestEntry));
    LoadStrText(reader, list);
}

void LoadStrFile(const std::string& fileName, StrList& list) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    LoadCheckedStrFile(fileName, list);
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

void SaveStrFile(const std::string& fileName, const StrList& list) {
    constexpr size_t kChunk = 1 << 20;
    ReplacingFile file(fileName);
    std::string out;
    out.reserve(kChunk + 4096);
    AppendStrHeader(out, static_cast<long long>(list.size()));
    for (const StrEntry& e : list) {
        AppendStrEntry(out, e.Id, e.Text);
        if (out.size() >= kChunk) {
            file.Write(out);
            out.clear();
        }
    }
    file.Write(out);
    file.Commit();
}

} // namespace strio
