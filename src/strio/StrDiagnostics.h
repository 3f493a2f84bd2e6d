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
        SavedAsUtf8,     // the whole text is valid UTF-8 with characters outside ASCII, read as Shift_JIS all the same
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
// Throws EInOutError like IsStrFile when the file cannot be opened or read. A named pipe, a device or a socket is
// not read, as IsStrFile reads none: no findings, and `read` (may be null) is set false; true for any other file.
std::vector<Finding> DiagnoseStrFile(const std::string& fileName, const IdKeyFunction& idKey = {},
                                     const std::atomic<bool>* stop = nullptr, bool* read = nullptr);

// What is said of a file that an editor saved as UTF-8: the finding at line 1 of a text that is valid UTF-8 with
// characters outside ASCII, and the second line under "STRファイルではありません" for a file that begins with UTF-8's
// byte order mark.
inline constexpr std::string_view kSavedAsUtf8 =
    "UTF-8 で保存されたファイルのようです（Shift_JIS で保存し直してください）";

// Whether lines are, all of them, valid UTF-8 with at least one byte outside ASCII. Each line is whole: no
// character runs on into the next. Once a line fails, the lines after it are not looked at, so a Shift_JIS text with
// Japanese in it costs little more than its first Japanese character.
class Utf8Lines {
public:
    void Add(std::string_view line) noexcept {
        if (valid_)
            Check(line);
    }
    bool SavedAsUtf8() const noexcept { return valid_ && outsideAscii_; }
    // False once a line has failed.
    bool Valid() const noexcept { return valid_; }

private:
    void Check(std::string_view line) noexcept;

    bool valid_ = true;
    bool outsideAscii_ = false;
};

// The same over the lines of a file as the reader reads them. Throws EInOutError when the file cannot be opened or
// read; a named pipe, a device or a socket is not read, and is no UTF-8 text.
bool IsSavedAsUtf8(const std::string& fileName);
// True when the file begins with UTF-8's byte order mark, EF BB BF. Throws EInOutError as IsSavedAsUtf8.
bool BeginsWithUtf8ByteOrderMark(const std::string& fileName);

} // namespace strio
