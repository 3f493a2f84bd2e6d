#include "AnsiCodePage.h"

#include "PerThread.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf8.h>
#include <unicode/ustring.h>
#include <unordered_map>
#include <utility>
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

// The converter for text to bytes, one per thread: ICU converters hold state and must not be shared. A character
// that the code page lacks becomes "?", the default character of the system's code pages.
UConverter* Converter() {
    static PerThread<ConverterPtr> converters;
    ConverterPtr& conv = converters.Get([] {
        ConverterPtr c = OpenConverter();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setSubstChars(c.get(), "?", 1, &status);
        return c;
    });
    ucnv_reset(conv.get());
    return conv.get();
}

// What ICU makes of `bytes` up to the first byte sequence that is no character, and how many bytes that
// sequence takes.
struct StrictDecoding {
    UErrorCode status = U_ZERO_ERROR;
    std::u16string text;
    int8_t badLength = 0;
};

StrictDecoding StrictDecode(UConverter* strict, std::string_view bytes) {
    StrictDecoding d;
    ucnv_reset(strict);
    d.text.resize(bytes.size() * 2 + 2);
    int32_t n = ucnv_toUChars(strict, d.text.data(), static_cast<int32_t>(d.text.size()), bytes.data(),
                              static_cast<int32_t>(bytes.size()), &d.status);
    if (U_SUCCESS(d.status)) {
        d.text.resize(static_cast<size_t>(n));
        return d;
    }
    char bad[8];
    d.badLength = sizeof bad;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_getInvalidChars(strict, bad, &d.badLength, &status);
    if (U_FAILURE(status))
        d.badLength = 1;
    return d;
}

// A pair of bytes that is no character: kIllegal where the lead byte alone is one non-character and the second
// byte starts afresh (a line break or quotation mark after a stray lead byte keeps its meaning), kNoCharacter where
// the two bytes make one sequence that the code page leaves unassigned. Neither is a character of any code page.
constexpr char16_t kIllegal = 0;
constexpr char16_t kNoCharacter = 0xFFFD;

constexpr bool IsCharacter(char16_t u) noexcept {
    return u != kIllegal && u != kNoCharacter;
}

// What every single byte and every lead/second byte pair of the code page is, and what a round trip makes of it.
// ICU gives the double-byte table; the single bytes are as the Windows system reads them: ICU's windows-31j swaps
// 0x1A, 0x1C and 0x7F and leaves out five single bytes that Windows' code page 932 has.
struct CodeTable {
    enum Kind : unsigned char { Invalid, Single, Lead };
    std::array<Kind, 256> kind{};
    std::array<char16_t, 256> single{};
    // Indexed by lead << 8 | second byte: the character, kIllegal or kNoCharacter.
    std::vector<char16_t> pair = std::vector<char16_t>(65536, kIllegal);
    // The characters of single bytes beyond ICU's table, for the conversion back.
    std::vector<std::pair<char16_t, char>> added;
    std::array<bool, 256> isAdded{};
    std::array<bool, 256> singleChanges{};
    std::array<std::string, 256> singleRoundTrip;
    std::unordered_map<int, std::string> pairRoundTrip; // only for the pairs that change: a few hundred
    // What a round trip does to a text at a single byte and at a lead/second byte pair, in one table each for the
    // scan of NormalizeRoundTrip: Keeps and Changes may be ORed.
    enum Trip : unsigned char { Keeps = 0, Changes = 1, Stops = 2, Pairs = 3 };
    std::array<Trip, 256> byteTrip{};
    std::vector<Trip> pairTrip = std::vector<Trip>(65536, Stops);

    CodeTable() {
        ConverterPtr strict = OpenConverter();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setToUCallBack(strict.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        for (int b = 0; b < 256; ++b) {
            char c = static_cast<char>(b);
            StrictDecoding d = StrictDecode(strict.get(), std::string_view(&c, 1));
            single[b] = kNoCharacter;
            if (U_SUCCESS(d.status) && d.text.size() == 1) {
                kind[b] = Single;
                single[b] = d.text[0];
            } else if (d.status == U_TRUNCATED_CHAR_FOUND) {
                kind[b] = Lead;
            }
        }
        AddSystemSingles();
        for (int b = 0; b < 256; ++b) {
            if (kind[b] != Lead)
                continue;
            for (int t = 0; t < 256; ++t) {
                char two[2] = {static_cast<char>(b), static_cast<char>(t)};
                StrictDecoding d = StrictDecode(strict.get(), std::string_view(two, 2));
                // Every character of the system's code pages is one UTF-16 unit.
                if (U_SUCCESS(d.status))
                    pair[b << 8 | t] = d.text.size() == 1 && IsCharacter(d.text[0]) ? d.text[0] : kNoCharacter;
                else
                    pair[b << 8 | t] = d.badLength >= 2 ? kNoCharacter : kIllegal;
            }
        }
        NoteRoundTrips();
        NoteTrips();
    }

    void NoteTrips() {
        for (int b = 0; b < 256; ++b) {
            if (kind[b] == Lead)
                byteTrip[b] = Pairs;
            else if (kind[b] != Single || isAdded[b])
                byteTrip[b] = Stops; // a text with one of the system's extra single bytes is kept as read
            else
                byteTrip[b] = singleChanges[b] ? Changes : Keeps;
        }
        for (int index = 0; index < 65536; ++index)
            if (IsCharacter(pair[index]))
                pairTrip[index] = pairRoundTrip.count(index) != 0 ? Changes : Keeps;
    }

    void AddSystemSingles() {
        // Every ASCII byte is the character of the same number.
        for (int b = 0; b < 0x80; ++b) {
            kind[b] = Single;
            single[b] = static_cast<char16_t>(b);
        }
        if (std::strcmp(CodePageName(), "windows-31j") != 0)
            return;
        for (auto [b, u] :
             {std::pair{0x80, u'\u0080'}, {0xA0, u'\uF8F0'}, {0xFD, u'\uF8F1'}, {0xFE, u'\uF8F2'}, {0xFF, u'\uF8F3'}}) {
            kind[b] = Single;
            single[b] = u;
            isAdded[b] = true;
            added.emplace_back(u, static_cast<char>(b));
        }
    }

    void NoteRoundTrips() {
        for (int b = 0x80; b < 256; ++b) {
            if (kind[b] != Single)
                continue;
            char c = static_cast<char>(b);
            std::string back = Encode(std::u16string_view(&single[b], 1));
            if (back != std::string_view(&c, 1)) {
                singleChanges[b] = true;
                singleRoundTrip[b] = back;
            }
        }
        for (int index = 0; index < 65536; ++index) {
            if (!IsCharacter(pair[index]))
                continue;
            char two[2] = {static_cast<char>(index >> 8), static_cast<char>(index & 0xFF)};
            std::string back = Encode(std::u16string_view(&pair[index], 1));
            if (back != std::string_view(two, 2))
                pairRoundTrip[index] = back;
        }
    }

    // The byte of a character that ICU's table lacks, or -1.
    int AddedByte(char16_t u) const noexcept {
        for (auto [character, byte] : added)
            if (character == u)
                return static_cast<unsigned char>(byte);
        return -1;
    }

    std::string Encode(std::u16string_view text) const;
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

// ASCII and the added single bytes are written here; the runs of other characters go to ICU.
std::string CodeTable::Encode(std::u16string_view text) const {
    std::string out;
    out.reserve(text.size() * 2);
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i;
        while (end < text.size() && text[end] >= 0x80 && AddedByte(text[end]) < 0)
            ++end;
        if (end == i) {
            char16_t u = text[i++];
            out += static_cast<char>(u < 0x80 ? u : AddedByte(u));
            continue;
        }
        std::u16string_view run = text.substr(i, end - i);
        out += Converted(std::string(run.size() * 2 + 1, '\0'), [&](char* dest, int32_t capacity, UErrorCode* status) {
            return ucnv_fromUChars(Converter(), dest, capacity, run.data(), static_cast<int32_t>(run.size()), status);
        });
        i = end;
    }
    return out;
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
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    while (i < size) {
        const unsigned trip = t.byteTrip[p[i]];
        if (trip <= CodeTable::Changes) {
            ++i;
            continue;
        }
        if (trip == CodeTable::Stops) {
            if (t.kind[p[i]] != CodeTable::Single) // the system's extra single bytes are characters
                return i;
            ++i;
            continue;
        }
        if (i + 1 >= size || t.pairTrip[p[i] << 8 | p[i + 1]] == CodeTable::Stops)
            return i;
        i += 2;
    }
    return std::string_view::npos;
}

bool IsValid(std::string_view bytes) {
    return FirstInvalid(bytes) == std::string_view::npos;
}

void NormalizeRoundTrip(std::string& bytes) {
    size_t first = AsciiPrefix(bytes);
    if (first == bytes.size())
        return;
    const CodeTable& t = Table();
    // Most texts keep their bytes: one scan finds out, and stops at a byte that is no character.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    unsigned changes = 0;
    for (size_t i = first; i < size;) {
        const unsigned trip = t.byteTrip[p[i]];
        if (trip <= CodeTable::Changes) {
            changes |= trip;
            ++i;
            continue;
        }
        if (trip == CodeTable::Stops || i + 1 >= size)
            return;
        const unsigned pairTrip = t.pairTrip[p[i] << 8 | p[i + 1]];
        if (pairTrip == CodeTable::Stops)
            return;
        changes |= pairTrip;
        i += 2;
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
            if (t.pairTrip[index] == CodeTable::Changes)
                out += t.pairRoundTrip.at(index);
            else
                out.append(bytes, i, 2);
            ++i;
        }
    }
    bytes.swap(out);
}

namespace {

// The UTF-16 unit of the character at p[i], and i moved past it: a byte that starts no character, or a lead byte
// and a second byte that the code page leaves unassigned, is U+FFFD; a lead byte before a byte that cannot follow
// it is U+FFFD on its own, and that byte is read next.
char16_t ReadUnit(const CodeTable& t, const unsigned char* p, size_t size, size_t& i) {
    const unsigned char c = p[i];
    if (t.kind[c] != CodeTable::Lead || i + 1 == size) {
        ++i;
        return t.single[c];
    }
    const char16_t u = t.pair[c << 8 | p[i + 1]];
    i += u == kIllegal ? 1 : 2;
    return u == kIllegal ? kNoCharacter : u;
}

} // namespace

std::u16string ToUtf16(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    size_t i = AsciiPrefix(bytes);
    for (size_t k = 0; k < i; ++k)
        out[k] = p[k];
    if (i == size)
        return out;
    const CodeTable& t = Table();
    size_t n = i;
    while (i < size)
        out[n++] = ReadUnit(t, p, size, i);
    out.resize(n);
    return out;
}

std::string FromUtf16(std::u16string_view text) {
    return Table().Encode(text);
}

void AppendUtf8(std::string_view bytes, std::string& out) {
    const size_t ascii = AsciiPrefix(bytes);
    out.append(bytes.data(), ascii);
    if (ascii == bytes.size())
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    const CodeTable& t = Table();
    size_t at = out.size();
    out.resize(at + (size - ascii) * 3); // a byte makes at most one character of up to three bytes
    char* o = out.data();
    for (size_t i = ascii; i < size;) {
        char16_t u = ReadUnit(t, p, size, i);
        if (u >= 0xD800 && u <= 0xDFFF) // no character on its own
            u = kNoCharacter;
        if (u < 0x80) {
            o[at++] = static_cast<char>(u);
        } else if (u < 0x800) {
            o[at++] = static_cast<char>(0xC0 | u >> 6);
            o[at++] = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            o[at++] = static_cast<char>(0xE0 | u >> 12);
            o[at++] = static_cast<char>(0x80 | (u >> 6 & 0x3F));
            o[at++] = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    out.resize(at);
}

void AppendCharacters(std::string_view bytes, std::u32string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    const size_t ascii = AsciiPrefix(bytes);
    out.append(p, p + ascii);
    if (ascii == size)
        return;
    const CodeTable& t = Table();
    char16_t high = 0; // a high surrogate waiting for its low one
    for (size_t i = ascii; i < size;) {
        const char16_t u = ReadUnit(t, p, size, i);
        if (high != 0 && u >= 0xDC00 && u <= 0xDFFF) {
            out.back() = 0x10000 + ((char32_t{high} - 0xD800) << 10) + (u - 0xDC00);
            high = 0;
            continue;
        }
        high = u >= 0xD800 && u <= 0xDBFF ? u : 0;
        out.push_back(u);
    }
}

std::string ToUtf8(std::string_view bytes) {
    std::string out;
    AppendUtf8(bytes, out);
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

std::size_t FirstInvalidUtf8(std::string_view bytes) noexcept {
    const auto size = static_cast<std::int32_t>(bytes.size());
    for (std::int32_t i = 0; i < size;) {
        if (static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]) < 0x80) {
            ++i;
            continue;
        }
        const std::int32_t at = i;
        UChar32 c = 0;
        U8_NEXT(bytes.data(), i, size, c);
        if (c < 0)
            return static_cast<std::size_t>(at);
    }
    return std::string_view::npos;
}

} // namespace strio::ansi
