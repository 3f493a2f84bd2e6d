#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace strio {

// What the reader passes over in silence, found by a pass of its own over the same lines. The reader's
// results never depend on it.
struct Finding {
    enum class Kind {
        EntryDropped,    // no ID or Value line where the entry needs one
        KeywordCase,     // StringInfo, ID or Value in another letter case
        TabAfterKeyword, // a TAB instead of the space after ID or Value
        DuplicateId,     // the same ID, as the merge matches IDs, more than once
        InvalidBytes,    // bytes that are no character of the code page
        UnpairedQuotes,  // a quoted ID or text whose quotation marks do not pair up
        TextAfterQuote,  // text after the closing quotation mark, which the reader drops
        CutByEofMark,    // a line cut by 0x1A
        AfterEofMark,    // bytes after a 0x1A that ends the reading
        CountMismatch,   // the NumStrings count differs from the entries read
    };
    long long Line = 0; // 1-based
    Kind What = Kind::EntryDropped;
    std::string Message; // UTF-8, Japanese
};

// Appends to `key` the key by which the merge matches IDs. The default folds the ASCII letters only.
using IdKeyFunction = std::function<void(std::string_view id, std::string& key)>;

// Findings in line order. The bytes, or the file, are read once more where duplicate IDs may be. Once `stop` is
// set, from another thread, the pass ends at the next line and gives no findings.
std::vector<Finding> DiagnoseStrText(std::string_view bytes, const IdKeyFunction& idKey = {},
                                     const std::atomic<bool>* stop = nullptr);
// Throws EInOutError like IsStrFile when the file cannot be opened or read.
std::vector<Finding> DiagnoseStrFile(const std::string& fileName, const IdKeyFunction& idKey = {},
                                     const std::atomic<bool>* stop = nullptr);

} // namespace strio
