#pragma once

#include "AnsiCodePage.h"
#include "uTarvStrIo.h"

#include <string>
#include <utility>
#include <vector>

// Entries written as UTF-8 pairs of ID and text in a test, as the code page's bytes the program reads.
namespace tabletest {

using Entries = std::vector<std::pair<std::string, std::string>>;

inline strio::StrList List(const Entries& entries) {
    strio::StrList list;
    for (const auto& [id, text] : entries)
        list.push_back({strio::ansi::FromUtf8(id), strio::ansi::FromUtf8(text)});
    return list;
}

inline strio::PackedStrList Packed(const Entries& entries) {
    return strio::PackedStrList(List(entries));
}

} // namespace tabletest
