#include "AnsiCodePage.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace strio::ansi {

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const noexcept { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenConverter() {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open(CodePageName(), &status));
    if (U_FAILURE(status) || !conv)
        throw std::runtime_error(std::string("cannot open the code page converter ") + CodePageName());
    return conv;
}

// A converter per thread: ICU converters hold state and must not be shared.
UConverter* Converter() {
    thread_local ConverterPtr conv = OpenConverter();
    ucnv_reset(conv.get());
    return conv.get();
}

// Converts strictly: returns false when a byte sequence is no character.
bool StrictToUtf16(std::string_view bytes, std::u16string& out) {
    thread_local ConverterPtr strict = [] {
        ConverterPtr c = OpenConverter();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        return c;
    }();
    ucnv_reset(strict.get());
    out.resize(bytes.size() * 2 + 2);
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(strict.get(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                              static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return false;
    out.resize(n);
    return true;
}

// What every single byte and every lead/trail pair of the code page is, and what a round trip makes of it.
struct CodeTable {
    enum Kind : unsigned char { Invalid, Single, Lead };
    std::array<Kind, 256> kind{};
    std::array<bool, 256> singleChanges{};
    std::array<std::string, 256> singleRoundTrip;
    std::vector<unsigned char> pairValid = std::vector<unsigned char>(65536);
    std::vector<unsigned char> pairChanges = std::vector<unsigned char>(65536);
    std::vector<std::string> pairRoundTrip = std::vector<std::string>(65536);

    CodeTable() {
        std::u16string u;
        for (int b = 0; b < 256; ++b) {
            char c = static_cast<char>(b);
            std::string_view one(&c, 1);
            if (StrictToUtf16(one, u)) {
                kind[b] = Single;
                std::string back = FromUtf16(u);
                if (back != one) {
                    singleChanges[b] = true;
                    singleRoundTrip[b] = back;
                }
            } else {
                // A lead byte is a byte that some second byte completes.
                for (int t = 0x30; t < 256 && kind[b] != Lead; ++t) {
                    char two[2] = {c, static_cast<char>(t)};
                    if (StrictToUtf16(std::string_view(two, 2), u) && u.size() == 1)
                        kind[b] = Lead;
                }
            }
        }
        for (int b = 0; b < 256; ++b) {
            if (kind[b] != Lead)
                continue;
            for (int t = 0; t < 256; ++t) {
                char two[2] = {static_cast<char>(b), static_cast<char>(t)};
                std::string_view pair(two, 2);
                int index = b << 8 | t;
                if (StrictToUtf16(pair, u) && u.size() == 1) {
                    pairValid[index] = 1;
                    std::string back = FromUtf16(u);
                    if (back != pair) {
                        pairChanges[index] = 1;
                        pairRoundTrip[index] = back;
                    }
                }
            }
        }
    }
};

const CodeTable& Table() {
    static const CodeTable table;
    return table;
}

// The length of the leading run of ASCII bytes, eight at a time.
size_t AsciiPrefix(std::string_view bytes) {
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ull)
            break;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

} // namespace

const char* CodePageName() {
#ifdef _WIN32
    static const std::string name = [] {
        UINT acp = GetACP();
        return acp == 932 ? std::string("windows-31j") : "windows-" + std::to_string(acp);
    }();
    return name.c_str();
#else
    return "windows-31j";
#endif
}

bool IsLeadByte(unsigned char c) noexcept {
    // CP932's lead bytes; the table answers for other code pages.
#ifdef _WIN32
    return Table().kind[c] == CodeTable::Lead;
#else
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
#endif
}

std::size_t FirstInvalid(std::string_view bytes) {
    size_t i = AsciiPrefix(bytes);
    if (i == bytes.size())
        return std::string_view::npos;
    const CodeTable& t = Table();
    for (; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80 || t.kind[c] == CodeTable::Single)
            continue;
        if (t.kind[c] != CodeTable::Lead || i + 1 >= bytes.size())
            return i;
        if (!t.pairValid[c << 8 | static_cast<unsigned char>(bytes[i + 1])])
            return i;
        ++i;
    }
    return std::string_view::npos;
}

bool IsValid(std::string_view bytes) { return FirstInvalid(bytes) == std::string_view::npos; }

void NormalizeRoundTrip(std::string& bytes) {
    size_t first = AsciiPrefix(bytes);
    if (first == bytes.size())
        return;
    const CodeTable& t = Table();
    bool changes = false;
    for (size_t i = first; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80)
            continue;
        if (t.kind[c] == CodeTable::Single) {
            changes |= t.singleChanges[c];
            continue;
        }
        if (t.kind[c] != CodeTable::Lead || i + 1 >= bytes.size())
            return;
        int index = c << 8 | static_cast<unsigned char>(bytes[i + 1]);
        if (!t.pairValid[index])
            return;
        changes |= t.pairChanges[index];
        ++i;
    }
    if (!changes)
        return;
    std::string out(bytes, 0, first);
    out.reserve(bytes.size());
    for (size_t i = first; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (t.kind[c] == CodeTable::Single) {
            if (t.singleChanges[c])
                out += t.singleRoundTrip[c];
            else
                out += static_cast<char>(c);
        } else {
            int index = c << 8 | static_cast<unsigned char>(bytes[i + 1]);
            if (t.pairChanges[index])
                out += t.pairRoundTrip[index];
            else
                out.append(bytes, i, 2);
            ++i;
        }
    }
    bytes.swap(out);
}

namespace {

// Runs an ICU conversion into `out`, once more with the size it asked for when the first guess was too small.
// A failed conversion gives the empty text.
template <typename Out, typename Convert> Out Converted(Out out, Convert convert) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = convert(out.data(), static_cast<int32_t>(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<size_t>(n) + 1);
        status = U_ZERO_ERROR;
        n = convert(out.data(), static_cast<int32_t>(out.size()), &status);
    }
    if (U_FAILURE(status))
        return Out();
    out.resize(static_cast<size_t>(n));
    return out;
}

} // namespace

std::u16string ToUtf16(std::string_view bytes) {
    return Converted(std::u16string(bytes.size() + 1, u'\0'), [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return ucnv_toUChars(Converter(), dest, capacity, bytes.data(), static_cast<int32_t>(bytes.size()), status);
    });
}

std::string FromUtf16(std::u16string_view text) {
    return Converted(std::string(text.size() * 2 + 1, '\0'), [&](char* dest, int32_t capacity, UErrorCode* status) {
        return ucnv_fromUChars(Converter(), dest, capacity, text.data(), static_cast<int32_t>(text.size()), status);
    });
}

std::string ToUtf8(std::string_view bytes) {
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return std::string(bytes);
    std::u16string u = ToUtf16(bytes);
    std::string out(u.size() * 3 + 1, '\0');
    int32_t n = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &n, u.data(), static_cast<int32_t>(u.size()),
                       0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    out.resize(n);
    return out;
}

std::string FromUtf8(std::string_view utf8) {
    std::u16string u(utf8.size() + 1, u'\0');
    int32_t n = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(u.data(), static_cast<int32_t>(u.size()), &n, utf8.data(), static_cast<int32_t>(utf8.size()),
                         0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    u.resize(n);
    return FromUtf16(u);
}

} // namespace strio::ansi
