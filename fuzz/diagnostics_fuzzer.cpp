// Feeds arbitrary bytes to the findings pass, with the plain key and with the merge's, and checks that it never
// changes what the reader returns, that its findings come in line order with readable messages, and that it
// names as many duplicate IDs as the reader's entries hold.
#include "AnsiCodePage.h"
#include "LocaleKey.h"
#include "StrDiagnostics.h"
#include "uTarvStrIo.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool IsUtf8(const std::string& text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

// The plain key: ASCII letters folded where they are characters of their own, double-byte characters kept.
std::string PlainKey(std::string_view id) {
    std::string key;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const auto b = static_cast<unsigned char>(id[i]);
        if (strio::ansi::IsLeadByte(b) && i + 1 < id.size()) {
            key += id.substr(i, 2);
            ++i;
        } else {
            key += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
        }
    }
    return key;
}

// How many IDs occur more than once among the reader's entries, by `key`.
template <typename Key> std::size_t RepeatedIds(const strio::StrList& list, Key key) {
    std::map<std::string, int> seen;
    for (const strio::StrEntry& e : list)
        ++seen[key(e.Id)];
    std::size_t repeated = 0;
    for (const auto& [id, count] : seen)
        repeated += count > 1;
    return repeated;
}

void CheckFindings(const std::vector<strio::Finding>& findings, std::size_t repeatedIds) {
    std::size_t duplicates = 0;
    long long line = 1;
    for (const strio::Finding& f : findings) {
        Check(f.Line >= line);
        line = f.Line;
        Check(!f.Message.empty() && IsUtf8(f.Message));
        duplicates += f.What == strio::Finding::Kind::DuplicateId;
    }
    Check(duplicates == repeatedIds);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    strio::StrList before;
    strio::LoadStrText(bytes, before);

    CheckFindings(strio::DiagnoseStrText(bytes), RepeatedIds(before, PlainKey));
    CheckFindings(strio::DiagnoseStrText(bytes, table::AppendFoldKey), RepeatedIds(before, table::FoldKey));

    strio::StrList after;
    strio::LoadStrText(bytes, after);
    Check(after == before);
    return 0;
}
