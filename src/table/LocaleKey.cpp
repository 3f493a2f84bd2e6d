#include "LocaleKey.h"

#include "AnsiCodePage.h"
#include "PerThread.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uloc.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <vector>

namespace table {

namespace {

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

namespace {

struct CharacterKey {
    std::uint8_t size = 0; // 0: no character, or a key too long for the table
    char bytes[7] = {};
};

// The UTF-8 of the folded form of every character of the code page, read from ICU once: the key of a text is
// the keys of its characters one after the other, since the conversion and the folding take each character on
// its own.
class CharacterKeys {
public:
    CharacterKeys() {
        std::u16string folded;
        const auto keyOf = [&folded](std::string_view character) {
            Key key;
            if (!strio::ansi::IsValid(character))
                return key;
            FoldInto(strio::ansi::ToUtf16(character), folded);
            char utf8[4 * 8];
            int32_t n = 0;
            UErrorCode status = U_ZERO_ERROR;
            u_strToUTF8(utf8, static_cast<int32_t>(sizeof utf8), &n, folded.data(), static_cast<int32_t>(folded.size()),
                        &status);
            if (U_FAILURE(status) || n <= 0 || n > static_cast<int32_t>(sizeof key.bytes))
                return key; // looked up the long way
            key.size = static_cast<std::uint8_t>(n);
            std::memcpy(key.bytes, utf8, static_cast<std::size_t>(n));
            return key;
        };
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            if (strio::ansi::IsLeadByte(static_cast<unsigned char>(b))) {
                leadRow_[b] = static_cast<std::uint8_t>(pairs_.size() / 256);
                for (int t = 0; t < 256; ++t) {
                    const char pair[2] = {c, static_cast<char>(t)};
                    pairs_.push_back(keyOf(std::string_view(pair, 2)));
                }
            } else {
                single_[b] = keyOf(std::string_view(&c, 1));
            }
        }
    }

    // Appends the key of `bytes`; false, with `out` as it was, where some byte sequence is no character or has a
    // key too long for the table.
    bool Append(std::string_view bytes, std::string& out) const {
        const std::size_t at = out.size();
        std::size_t to = at;
        out.resize(at + bytes.size() * 2 + sizeof(Key::bytes));
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (out.size() - to < sizeof(Key::bytes)) // a character's key may be longer than its bytes
                out.resize(out.size() * 2);
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b < 0x80) {
                out[to++] = LowerAscii(static_cast<char>(b));
                continue;
            }
            const Key* key = &kNoKey;
            if (!strio::ansi::IsLeadByte(b))
                key = &single_[b];
            else if (i + 1 < bytes.size())
                key = &pairs_[leadRow_[b] * 256u + static_cast<unsigned char>(bytes[++i])];
            if (key->size == 0) {
                out.resize(at);
                return false;
            }
            std::memcpy(out.data() + to, key->bytes, sizeof key->bytes);
            to += key->size;
        }
        out.resize(to);
        return true;
    }

private:
    using Key = CharacterKey;
    static constexpr Key kNoKey{};

    std::array<Key, 256> single_{};
    std::array<std::uint8_t, 256> leadRow_{};
    std::vector<Key> pairs_; // 256 for each lead byte, by the second byte
};

} // namespace

void AppendFoldKey(std::string_view bytes, std::string& out) {
    if (IsAscii(bytes)) {
        AppendLowered(bytes, out);
        return;
    }
    static const CharacterKeys characterKeys;
    if (characterKeys.Append(bytes, out))
        return;
    if (!strio::ansi::IsValid(bytes)) {
        out += '\xFF';
        AppendLoweredCharacters(bytes, out);
        return;
    }
    static strio::PerThread<std::u16string> buffers;
    std::u16string& folded = buffers.Get([] { return std::u16string(); });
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

LocaleCollator::LocaleCollator(const char* locale) : locale_(locale) {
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

namespace {

struct SetCloser {
    void operator()(USet* set) const noexcept { uset_close(set); }
};
using SetPtr = std::unique_ptr<USet, SetCloser>;

bool IsUpperAscii(unsigned c) noexcept {
    return c >= 'A' && c <= 'Z';
}

// Leaves out the characters that begin a contraction or a prefix rule of the collator together with a further
// ASCII character. Those whose every such rule goes on with a character beyond ASCII (l· in the common
// ordering) stay, marked in `joinsNonAscii`. Rules that begin beyond ASCII never start inside the ranked
// characters; upper-case letters never reach the collator, which sees folded texts.
void LeaveOutJoined(UCollator* collator, std::array<bool, 128>& ranked, std::array<bool, 256>& joinsNonAscii) {
    UErrorCode status = U_ZERO_ERROR;
    SetPtr contractions(uset_openEmpty());
    ucol_getContractionsAndExpansions(collator, contractions.get(), nullptr, true, &status);
    if (U_FAILURE(status)) {
        ranked.fill(false);
        return;
    }
    std::u16string text(64, u'\0');
    const int32_t items = uset_getItemCount(contractions.get());
    for (int32_t i = 0; i < items; ++i) {
        UChar32 start = 0, end = 0;
        status = U_ZERO_ERROR;
        int32_t length =
            uset_getItem(contractions.get(), i, &start, &end, text.data(), static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(static_cast<std::size_t>(length));
            status = U_ZERO_ERROR;
            length = uset_getItem(contractions.get(), i, &start, &end, text.data(), length, &status);
        }
        if (U_FAILURE(status)) {
            ranked.fill(false);
            return;
        }
        if (length == 0 || text[0] >= 128)
            continue;
        if (length > 1 && text[1] >= 128)
            joinsNonAscii[text[0]] = true;
        else
            ranked[text[0]] = false;
    }
}

// True when the collator gives the character exactly one collation element, not an expansion.
bool SingleElement(UCollator* collator, UChar c) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationElements* elements = ucol_openElements(collator, &c, 1, &status);
    if (U_FAILURE(status))
        return false;
    // A weight too long for one element goes on in continuation elements.
    constexpr int32_t kContinuation = 0xC0;
    int count = 0;
    for (int32_t e; (e = ucol_next(elements, &status)) != UCOL_NULLORDER && U_SUCCESS(status);)
        count += (e & kContinuation) != kContinuation;
    ucol_closeElements(elements);
    return U_SUCCESS(status) && count == 1;
}

// The primary weight of one character: the bytes of its sort key before the first level separator.
std::string PrimaryWeight(UCollator* collator, UChar c) {
    uint8_t key[64];
    int32_t n = ucol_getSortKey(collator, &c, 1, key, sizeof key);
    if (n <= 0 || n > static_cast<int32_t>(sizeof key))
        return {};
    std::string weight;
    for (int32_t i = 0; i < n && key[i] > 1; ++i)
        weight += static_cast<char>(key[i]);
    return weight;
}

} // namespace

LeadingOrder::LeadingOrder(LocaleCollator& collator) {
    UCollator* c = collator.collator_;
    UErrorCode status = U_ZERO_ERROR;
    // Digits that are weighed as numbers depend on the digits around them.
    const bool numeric = ucol_getAttribute(c, UCOL_NUMERIC_COLLATION, &status) == UCOL_ON;
    if (U_FAILURE(status))
        return;
    std::array<bool, 128> ranked{};
    for (unsigned b = 0x20; b < 0x7F; ++b) {
        const char byte = static_cast<char>(b);
        // The folded form is what the collator sees, and it must be the same character in any text.
        ranked[b] = !IsUpperAscii(b) && !(numeric && b >= '0' && b <= '9') &&
                    strio::ansi::ToUtf16(std::string_view(&byte, 1)) == std::u16string(1, static_cast<char16_t>(b));
    }
    LeaveOutJoined(c, ranked, joinsNonAscii_);
    std::vector<std::pair<std::string, unsigned>> weights;
    for (unsigned b = 0; b < 128; ++b) {
        if (!ranked[b] || !SingleElement(c, static_cast<UChar>(b)))
            continue;
        std::string w = PrimaryWeight(c, static_cast<UChar>(b));
        if (!w.empty())
            weights.emplace_back(std::move(w), b);
    }
    std::sort(weights.begin(), weights.end());
    std::uint8_t next = 1;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // Characters of equal weight are told apart only by what follows them.
        const bool tied = (i > 0 && weights[i - 1].first == weights[i].first) ||
                          (i + 1 < weights.size() && weights[i + 1].first == weights[i].first);
        if (tied)
            continue;
        const unsigned b = weights[i].second;
        rank_[b] = next++;
        if (b >= 'a' && b <= 'z') {
            rank_[b - ('a' - 'A')] = rank_[b];
            joinsNonAscii_[b - ('a' - 'A')] = joinsNonAscii_[b];
        }
    }
    any_ = next > 1;
    // A last check on random texts: wherever the ranks decide, they must agree with the collator.
    std::mt19937 rng(1);
    std::string pool;
    for (unsigned b = 0x20; b < 0x7F; ++b)
        pool += static_cast<char>(b);
    pool += "\x82\xA0\x83\x41\x81\x45";
    auto text = [&] {
        std::string s;
        for (std::size_t n = 1 + rng() % 6; n > 0; --n)
            s += pool[rng() % pool.size()];
        return s;
    };
    for (int i = 0; any_ && i < 200; ++i) {
        const std::string a = text(), b = text();
        std::uint8_t ra[8], rb[8];
        const std::size_t na = Ranks(a, ra, 8), nb = Ranks(b, rb, 8);
        const std::size_t n = std::min(na, nb);
        const std::size_t k = static_cast<std::size_t>(std::mismatch(ra, ra + n, rb).first - ra);
        if (k < n && (ra[k] < rb[k]) != (collator.Compare(a, b) < 0)) {
            rank_.fill(0);
            any_ = false;
        }
    }
}

const LeadingOrder& LeadingOrder::Of(LocaleCollator& collator) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const LeadingOrder>> orders;
    const std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<const LeadingOrder>& order = orders[collator.locale_];
    if (!order)
        order = std::make_unique<const LeadingOrder>(collator);
    return *order;
}

std::size_t LeadingOrder::Ranks(std::string_view text, std::uint8_t* out, std::size_t max) const noexcept {
    std::size_t n = 0;
    for (; n < max && n < text.size(); ++n) {
        const auto c = static_cast<unsigned char>(text[n]);
        if (rank_[c] == 0)
            break;
        if (joinsNonAscii_[c] && (n + 1 >= text.size() || static_cast<unsigned char>(text[n + 1]) >= 0x80))
            break;
        out[n] = rank_[c];
    }
    return n;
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
