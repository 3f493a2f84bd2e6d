#include "Conversions.h"

#include "Utf8.h"

#include <algorithm>

namespace translation {

namespace {

// glibc reads no argument numbers above this (NL_ARGMAX); a larger one is text.
constexpr int kMostArguments = 4096;

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsOneOf(char16_t c, std::u16string_view set) {
    return set.find(c) != std::u16string_view::npos;
}

struct Conversion {
    std::u16string_view text;
    int number = 0;        // "%2$s": 2; 0 for a plain conversion
    int widthArg = -1;     // "*": 0, "*3$": 3; -1 for a width that reads no argument
    int precisionArg = -1; // the same for the precision
    std::u16string type;   // the C type that its argument is read as; empty for "%m", which reads none
    std::u16string asFlag; // for MSVC's size length "I" ("%Iu"), the type where glibc reads the "I" as its flag
    std::u16string shape;  // flags, width, precision, length and letter, the forms that C reads alike written alike
};

// The argument number at t[j] ("2$"), moving j past it; 0 where none stands there.
int ArgumentNumber(std::u16string_view t, std::size_t& j) {
    std::size_t k = j;
    int n = 0;
    while (k < t.size() && IsDigit(t[k]) && n <= kMostArguments)
        n = n * 10 + (t[k++] - u'0');
    if (k == j || k >= t.size() || t[k] != u'$' || n == 0 || n > kMostArguments)
        return 0;
    j = k + 1;
    return n;
}

// A width or a precision: "*", "*3$" or digits.
void ReadWidth(std::u16string_view t, std::size_t& j, int& argument, std::u16string& shape) {
    if (j < t.size() && t[j] == u'*') {
        ++j;
        argument = ArgumentNumber(t, j);
        shape += u'*';
        return;
    }
    const std::size_t from = j;
    while (j < t.size() && IsDigit(t[j]))
        ++j;
    shape += t.substr(from, j - from);
}

// The type that an integer conversion reads, by its length as C reads it ("q", "L" and "I64" as "ll").
std::u16string IntegerType(std::u16string_view length, bool isSigned) {
    std::u16string_view type = u"int";
    if (length == u"l")
        type = u"long";
    else if (length == u"ll" || length == u"q" || length == u"L" || length == u"I64")
        type = u"long long";
    else if (length == u"j")
        type = isSigned ? u"intmax_t" : u"uintmax_t";
    else if (length == u"z" || length == u"Z" || length == u"I")
        type = isSigned ? u"ssize_t" : u"size_t";
    else if (length == u"t")
        type = u"ptrdiff_t";
    if (isSigned || type.ends_with(u"_t"))
        return std::u16string(type);
    return u"unsigned " + std::u16string(type);
}

// gettext's directive for the macros of <inttypes.h> after the flags, width and precision: "<PRIu64>".
std::size_t ReadInttypesMacro(std::u16string_view t, std::size_t j, Conversion& c) {
    const std::size_t end = t.find(u'>', j);
    if (!t.substr(j).starts_with(u"<PRI") || end == std::u16string_view::npos || end < j + 6 ||
        !IsOneOf(t[j + 4], u"diouxX"))
        return 0;
    const std::u16string_view size = t.substr(j + 5, end - j - 5); // "64", "LEAST32", "MAX", "PTR"
    if (!std::all_of(size.begin(), size.end(), [](char16_t ch) { return IsDigit(ch) || (ch >= u'A' && ch <= u'Z'); }))
        return 0;
    const char16_t letter = t[j + 4] == u'i' ? u'd' : t[j + 4];
    c.type = (letter == u'd' ? u"int" : u"uint") + std::u16string(size) + u"_t";
    c.shape += letter;
    return end + 1;
}

// Whether the "I" at the start of `t` is MSVC's length: "I64", "I32", or "I" before an integer conversion's letter.
bool IsMsvcLength(std::u16string_view t) {
    return t.starts_with(u"I64") || t.starts_with(u"I32") || (t.size() > 1 && IsOneOf(t[1], u"diouxX"));
}

// The conversion at t[i] == '%'; its end, or 0 where none starts there.
std::size_t ParseConversion(std::u16string_view t, std::size_t i, Conversion& c) {
    std::size_t j = i + 1;
    if (j >= t.size() || t[j] == u' ' || t[j] == u'%')
        return 0;
    c.number = ArgumentNumber(t, j);
    std::u16string flags;
    // Grouping and glibc's locale digits (' and I) are the translation's to choose. An "I" right before the letter
    // may as well be MSVC's size length ("%Iu" is "%zu"), and "I64" and "I32" are MSVC's lengths: those are read
    // as lengths below.
    for (; j < t.size(); ++j) {
        if (IsOneOf(t[j], u"-+#0"))
            flags += t[j];
        else if (t[j] != u'\'' && (t[j] != u'I' || IsMsvcLength(t.substr(j))))
            break;
    }
    std::sort(flags.begin(), flags.end());
    flags.erase(std::unique(flags.begin(), flags.end()), flags.end());
    c.shape = flags;
    ReadWidth(t, j, c.widthArg, c.shape);
    if (j < t.size() && t[j] == u'.') {
        c.shape += u'.';
        ReadWidth(t, ++j, c.precisionArg, c.shape);
    }
    if (const std::size_t end = ReadInttypesMacro(t, j, c)) {
        c.text = t.substr(i, end - i);
        return end;
    }
    std::u16string_view length;
    for (std::u16string_view l : {u"hh", u"ll", u"I64", u"I32", u"h", u"l", u"L", u"q", u"j", u"z", u"Z", u"t", u"I"})
        if (t.substr(j).starts_with(l)) {
            length = l;
            j += l.size();
            break;
        }
    if (j >= t.size())
        return 0;
    char16_t letter = t[j];
    if (letter == u'C' || letter == u'S') { // the wide forms of %lc and %ls
        letter = letter == u'C' ? u'c' : u's';
        length = u"l";
    }
    if (IsOneOf(letter, u"di")) {
        c.type = IntegerType(length, true);
        if (length == u"I")
            c.asFlag = IntegerType({}, true);
        letter = u'd';
    } else if (IsOneOf(letter, u"ouxX")) {
        c.type = IntegerType(length, false);
        if (length == u"I" && letter == u'u') // glibc's flag is for decimal conversions only
            c.asFlag = IntegerType({}, false);
    } else if (IsOneOf(letter, u"eEfFgGaA")) {
        c.type = length == u"L" || length == u"q" || length == u"ll" ? u"long double" : u"double";
    } else if (letter == u'c') {
        c.type = length == u"l" ? u"wint_t" : u"int";
    } else if (letter == u's') {
        c.type = length == u"l" ? u"wchar_t*" : u"char*";
    } else if (letter == u'p') {
        c.type = u"void*";
    } else if (letter == u'n') { // a pointer: "h" and "hh" make it another type
        c.type = length == u"hh" ? u"signed char*" : length == u"h" ? u"short*" : IntegerType(length, true) + u"*";
    } else if (letter != u'm') { // glibc's %m prints strerror(errno) and reads no argument
        return 0;
    }
    if (length == u"hh" || length == u"h") // read as int, shown as char or short
        c.shape += length;
    c.shape += letter;
    c.text = t.substr(i, j + 1 - i);
    return j + 1;
}

// One reading of an argument: by a conversion, or by the "*" of its width or precision.
struct Use {
    const Conversion* by;
    std::u16string_view type;
    bool star;
};

struct Arguments {
    std::vector<std::vector<Use>> uses; // [k] for argument k; [0] unused
    std::size_t errorTexts = 0;         // glibc's %m, which reads no argument
    bool numbered = false;
    bool mixed = false; // numbered and plain, which C leaves undefined
};

Arguments ArgumentsOf(const std::vector<Conversion>& conversions) {
    Arguments a;
    bool plain = false;
    for (const Conversion& c : conversions) {
        if (c.type.empty())
            continue;
        a.numbered = a.numbered || c.number > 0 || c.widthArg > 0 || c.precisionArg > 0;
        plain = plain || (c.number == 0 && !c.type.empty()) || c.widthArg == 0 || c.precisionArg == 0;
    }
    a.mixed = a.numbered && plain;
    int next = 0;
    auto put = [&](int k, Use use) {
        if (static_cast<std::size_t>(k) >= a.uses.size())
            a.uses.resize(k + 1);
        a.uses[k].push_back(use);
    };
    for (const Conversion& c : conversions) {
        if (c.type.empty()) { // "%m", "%3$m"
            ++a.errorTexts;
            continue;
        }
        if (c.widthArg >= 0)
            put(c.widthArg > 0 ? c.widthArg : ++next, {&c, u"int", true});
        if (c.precisionArg >= 0)
            put(c.precisionArg > 0 ? c.precisionArg : ++next, {&c, u"int", true});
        put(c.number > 0 ? c.number : ++next, {&c, c.type, false});
    }
    return a;
}

std::vector<Conversion> Parsed(const std::vector<std::u16string_view>& texts) {
    std::vector<Conversion> conversions(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        ParseConversion(texts[i], 0, conversions[i]);
    return conversions;
}

// An argument as a finding names it: its conversion, and where that does not say which argument it is, its place;
// ready for the particle that follows.
std::string Named(const Use& use, std::size_t k, bool several) {
    std::string name = Utf8(use.by->text);
    if (use.star)
        name += " の *";
    if (several && (use.star ? use.by->widthArg == 0 && use.by->precisionArg <= 0 : use.by->number == 0))
        return name + "（" + std::to_string(k) + " 番目の引数）";
    return name + " "; // before the particle that follows
}

// Whether two readings take one type; "%Iu" takes that of "%zu" and that of "%u", as MSVC and glibc read it.
bool SameType(const Use& a, const Use& b) {
    auto asFlag = [](const Use& u) { return u.star ? std::u16string_view() : std::u16string_view(u.by->asFlag); };
    return a.type == b.type || (!asFlag(a).empty() && asFlag(a) == b.type) ||
           (!asFlag(b).empty() && asFlag(b) == a.type);
}

std::u16string_view TypeOf(const std::vector<Use>& uses) {
    return uses.empty() ? std::u16string_view() : uses.front().type;
}

// What a translation that reads the original's arguments in another order should say: its conversions numbered
// after the original's arguments of their types ("%2$d、%1$s"); empty where a "*" makes that unclear.
std::string NumberedInstead(const Arguments& original, const std::vector<Conversion>& translated) {
    std::vector<bool> taken(original.uses.size());
    std::string out;
    for (const Conversion& c : translated) {
        if (c.type.empty())
            continue;
        if (c.widthArg >= 0 || c.precisionArg >= 0)
            return {};
        std::size_t k = 1;
        while (k < original.uses.size() && (taken[k] || TypeOf(original.uses[k]) != c.type))
            ++k;
        if (k == original.uses.size())
            return {};
        taken[k] = true;
        out += (out.empty() ? "%" : "、%") + std::to_string(k) + "$" + Utf8(c.text.substr(1));
    }
    return out;
}

} // namespace

std::size_t ConversionLength(std::u16string_view t, std::size_t i) {
    Conversion c;
    const std::size_t end = ParseConversion(t, i, c);
    return end == 0 ? 0 : end - i;
}

void CompareConversions(const std::vector<std::u16string_view>& original,
                        const std::vector<std::u16string_view>& translated, std::vector<std::string>& messages) {
    if (original.empty() && translated.empty())
        return;
    const std::vector<Conversion> oc = Parsed(original);
    const std::vector<Conversion> tc = Parsed(translated);
    const Arguments o = ArgumentsOf(oc);
    const Arguments t = ArgumentsOf(tc);

    if (o.errorTexts != t.errorTexts)
        messages.push_back("%m の数が原文と違います（原文 " + std::to_string(o.errorTexts) + " 個、訳文 " +
                           std::to_string(t.errorTexts) + " 個）");
    if (t.mixed && !o.mixed) {
        messages.push_back("番号付きの引数と番号なしの引数が混ざっています：すべてに番号を付けてください");
        return;
    }

    const std::size_t count = std::max(o.uses.size(), t.uses.size());
    const bool several = count > 2;
    static const std::vector<Use> kNone;
    std::vector<std::string> found;
    std::size_t gaps = 0;
    std::size_t otherTypes = 0;
    for (std::size_t k = 1; k < count; ++k) {
        const std::vector<Use>& ou = k < o.uses.size() ? o.uses[k] : kNone;
        const std::vector<Use>& tu = k < t.uses.size() ? t.uses[k] : kNone;
        if (ou.empty() && tu.empty())
            continue;
        if (ou.empty() || tu.empty()) {
            ++gaps;
            found.push_back(tu.empty() ? "原文の " + Named(ou.front(), k, several) + "が訳文にありません"
                                       : "訳文の " + Named(tu.front(), k, several) + "は原文にありません");
            continue;
        }
        const Use& want = ou.front();
        const auto other = std::find_if(tu.begin(), tu.end(), [&](const Use& u) { return !SameType(u, want); });
        if (other != tu.end()) {
            ++otherTypes;
            found.push_back(Named(*other, k, several) + "の型が違います（原文 " + Utf8(want.by->text) +
                            (want.star ? " の *" : "") + "）");
            continue;
        }
        const auto shown = std::find_if(ou.begin(), ou.end(), [](const Use& u) { return !u.star; });
        for (const Use& u : tu) {
            if (u.star || shown == ou.end() ||
                std::any_of(ou.begin(), ou.end(), [&](const Use& v) { return !v.star && v.by->shape == u.by->shape; }))
                continue;
            found.push_back(Named(u, k, several) + "の書式が違います（原文 " + Utf8(shown->by->text) + "）");
            break;
        }
    }

    // Plain conversions that read the original's arguments, of the same types, in another order.
    std::vector<std::u16string_view> oTypes, tTypes;
    for (std::size_t k = 1; k < o.uses.size(); ++k)
        oTypes.push_back(TypeOf(o.uses[k]));
    for (std::size_t k = 1; k < t.uses.size(); ++k)
        tTypes.push_back(TypeOf(t.uses[k]));
    std::sort(oTypes.begin(), oTypes.end());
    std::sort(tTypes.begin(), tTypes.end());
    if (gaps == 0 && otherTypes >= 2 && !t.numbered && oTypes == tTypes) {
        const std::string numbered = NumberedInstead(o, tc);
        messages.push_back("引数の順序が違います：順序を変えるときは番号を付けてください" +
                           (numbered.empty() ? std::string() : "（" + numbered + "）"));
        return;
    }
    messages.insert(messages.end(), found.begin(), found.end());
}

} // namespace translation
