#include "uSubProc.h"

#include "AnsiCodePage.h"

#include <algorithm>
#include <cstring>

namespace strio {

namespace {

bool IsTrimmed(unsigned char c) noexcept {
    return c <= 0x20;
}

} // namespace

std::string_view Trim(std::string_view text) noexcept {
    size_t b = 0, e = text.size();
    while (b < e && IsTrimmed(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && IsTrimmed(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (;;) {
        size_t q = text.find('"');
        if (q == std::string_view::npos)
            break;
        out.append(text.data(), q + 1);
        out += '"';
        text.remove_prefix(q + 1);
    }
    out.append(text);
    out += '"';
}

std::string QuoteStr(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    AppendQuoted(out, text);
    return out;
}

QuotedScan ScanQuoted(std::string_view t, std::string* body) {
    // In the double-byte code pages a second byte is never 0x22, so every 0x22 byte is a quotation mark and
    // the search needs no stepping over characters.
    QuotedScan scan;
    size_t i = 1;
    auto take = [&](std::string_view piece) {
        scan.bodySize += piece.size();
        if (body)
            body->append(piece);
    };
    while (i < t.size()) {
        size_t q = t.find('"', i);
        if (q == std::string_view::npos)
            break;
        take(t.substr(i, q - i));
        if (q + 1 < t.size() && t[q + 1] == '"') {
            take("\"");
            i = q + 2;
            continue;
        }
        scan.closed = true;
        scan.end = q + 1;
        return scan;
    }
    take(t.substr(std::min(i, t.size())));
    scan.end = t.size();
    return scan;
}

std::string UnquoteStr(std::string_view t) {
    std::string out;
    UnquoteStr(t, out);
    return out;
}

void UnquoteStr(std::string_view t, std::string& out) {
    out.clear();
    if (t.empty() || t[0] != '"') {
        out.assign(t);
        return;
    }
    const QuotedScan scan = ScanQuoted(t, &out); // the body
    const bool endsInQuote = t.back() == '"';
    if (scan.closed) {
        if (out.empty() && !endsInQuote)
            out.assign(t);
        return;
    }
    if (!endsInQuote) {
        out.assign(t);
        return;
    }
    // Cut off after a pair of quotation marks (or a lone one): the last mark of the body was meant to close it.
    if (!out.empty())
        out.pop_back();
}

std::string ExtractKeyValue(std::string_view line) {
    std::string value;
    ExtractKeyValue(line, value);
    return value;
}

void ExtractKeyValue(std::string_view line, std::string& value) {
    std::string_view trimmed = Trim(line);
    size_t space = trimmed.find(' ');
    if (space == std::string_view::npos) {
        value.clear();
        return;
    }
    UnquoteStr(Trim(trimmed.substr(space + 1)), value);
    ansi::NormalizeRoundTrip(value);
}

} // namespace strio
