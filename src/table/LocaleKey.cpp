#include "LocaleKey.h"

#include "AnsiCodePage.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

namespace table {

namespace {

bool IsAscii(std::string_view bytes) noexcept {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char LowerAscii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

void AppendLowered(std::string_view bytes, std::string& out) {
    std::size_t at = out.size();
    out.resize(at + bytes.size());
    std::transform(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at), LowerAscii);
}

// Lowers the ASCII letters that are characters of their own; the second byte of a double-byte character stays,
// so that ア (83 41) never meets ヂ (83 61).
void AppendLoweredCharacters(std::string_view bytes, std::string& out) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (strio::ansi::IsLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size()) {
            out.append(bytes.data() + i, 2);
            ++i;
        } else {
            out += LowerAscii(bytes[i]);
        }
    }
}

// The user's locale for ordering; the POSIX locale, which orders by code point, stands for no choice at all
// and takes the common ordering of the root locale.
const char* CollationLocale() {
    const char* locale = uloc_getDefault();
    if (std::strcmp(locale, "en_US_POSIX") == 0 || std::strcmp(locale, "c") == 0 || std::strcmp(locale, "posix") == 0)
        return "";
    return locale;
}

// Full case folding of `text` into `out`.
void FoldInto(std::u16string_view text, std::u16string& out) {
    out.resize(text.size() + 8);
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t n = u_strFoldCase(out.data(), static_cast<int32_t>(out.size()), text.data(),
                                  static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(n) + 1);
            continue;
        }
        if (U_FAILURE(status))
            throw std::runtime_error("case folding failed");
        out.resize(static_cast<std::size_t>(n));
        return;
    }
}

} // namespace

void FoldUtf16(std::string_view bytes, std::u16string& out) {
    if (IsAscii(bytes)) {
        out.resize(bytes.size());
        std::transform(bytes.begin(), bytes.end(), out.begin(),
                       [](char c) { return static_cast<char16_t>(LowerAscii(c)); });
        return;
    }
    FoldInto(strio::ansi::ToUtf16(bytes), out);
}

void AppendFoldKey(std::string_view bytes, std::string& out) {
    if (IsAscii(bytes)) {
        AppendLowered(bytes, out);
        return;
    }
    if (!strio::ansi::IsValid(bytes)) {
        out += '\xFF';
        AppendLoweredCharacters(bytes, out);
        return;
    }
    thread_local std::u16string folded;
    FoldUtf16(bytes, folded);
    std::size_t at = out.size();
    out.resize(at + folded.size() * 3);
    int32_t n = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data() + at, static_cast<int32_t>(folded.size() * 3), &n, folded.data(),
                       static_cast<int32_t>(folded.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        throw std::runtime_error("conversion of a folded text to UTF-8 failed");
    out.resize(at + static_cast<std::size_t>(n));
}

std::string FoldKey(std::string_view bytes) {
    std::string key;
    AppendFoldKey(bytes, key);
    return key;
}

LocaleCollator::LocaleCollator() : LocaleCollator(CollationLocale()) {}

LocaleCollator::LocaleCollator(const char* locale) {
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open(locale, &status);
    if (U_FAILURE(status) || !collator_)
        throw std::runtime_error(std::string("cannot open the collator of the locale ") + locale);
    ucol_setStrength(collator_, UCOL_TERTIARY);
}

LocaleCollator::~LocaleCollator() {
    ucol_close(collator_);
}

std::string_view LocaleCollator::FoldedKey(std::u16string_view folded) {
    // The buffer only grows, so that a key costs no clearing of memory.
    if (key_.size() < folded.size() * 4 + 16)
        key_.resize(folded.size() * 4 + 16);
    for (;;) {
        int32_t n = ucol_getSortKey(collator_, folded.data(), static_cast<int32_t>(folded.size()),
                                    reinterpret_cast<uint8_t*>(key_.data()), static_cast<int32_t>(key_.size()));
        if (n <= 0)
            throw std::runtime_error("collation sort key failed");
        if (static_cast<std::size_t>(n) <= key_.size())
            return std::string_view(key_.data(), static_cast<std::size_t>(n)); // n counts the terminating 0
        key_.resize(static_cast<std::size_t>(n));
    }
}

void LocaleCollator::AppendCollationKey(std::string_view bytes, std::string& out) {
    FoldUtf16(bytes, folded_);
    out += FoldedKey(folded_);
}

int LocaleCollator::Compare(std::string_view a, std::string_view b) {
    keyA_.clear();
    keyB_.clear();
    AppendCollationKey(a, keyA_);
    AppendCollationKey(b, keyB_);
    if (int r = CompareSortKeys(keyA_, keyB_))
        return r;
    FoldUtf16(a, folded_);
    FoldUtf16(b, foldedB_);
    return CompareCodeUnits(folded_, foldedB_);
}

int CompareSortKeys(std::string_view a, std::string_view b) noexcept {
    std::size_t n = std::min(a.size(), b.size());
    int r = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (r != 0)
        return r < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareCodeUnits(std::u16string_view a, std::u16string_view b) noexcept {
    int r = a.compare(b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

} // namespace table
