#pragma once

#include "AnsiCodePage.h"
#include "LocaleKey.h"
#include "uTarvStrIo.h"

#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// The life of a string table and its translation, for tests that carry it through many versions: seeded random
// versions of one original, and a translator whose translation of a text is a function of the text, so that a
// stale or swapped translation shows.
namespace tablelife {

// The translation of an original's text (code page bytes): ASCII, so never an untranslated copy, and empty for an
// empty text. Its spaces stay, so that a long text can be wrapped at them as the original's words are.
inline std::string Translate(const std::string& text) {
    if (text.empty())
        return {};
    std::string out = "T";
    char hex[4];
    for (unsigned char c : text) {
        if (c == ' ') {
            out += ' ';
            continue;
        }
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(c));
        out += hex;
    }
    return out;
}

// A translation made by hand from `original`: entry by entry, in its order.
inline strio::StrList TranslateAll(const strio::StrList& original) {
    strio::StrList translation;
    for (const strio::StrEntry& e : original)
        translation.push_back({e.Id, Translate(e.Text)});
    return translation;
}

class Versions {
public:
    // With `longTexts`, now and then a text of many words, longer than a line of a PO file.
    explicit Versions(unsigned seed, bool longTexts = false) : random_(seed), longTexts_(longTexts) {}

    // The first version: some IDs twice, with equal and with different texts, one in another letter case.
    strio::StrList First(int count) {
        strio::StrList v;
        for (int i = 0; i < count; ++i)
            v.push_back({NewId(), Text()});
        for (int i = 0; i < count / 8; ++i) {
            const strio::StrEntry& e = v[Pick(v.size())];
            v.insert(v.begin() + static_cast<long>(Pick(v.size() + 1)),
                     {Chance(4) ? Lowered(e.Id) : e.Id, Chance(2) ? e.Text : Text()});
        }
        return v;
    }

    // The next version: texts changed (some back to a former one), entries added (some under an ID already there)
    // and removed, lines moved within the file.
    strio::StrList Next(strio::StrList v) {
        for (strio::StrEntry& e : v)
            if (Chance(5))
                e.Text = Text();
        for (std::size_t n = v.size() / 10 + 1; n > 0 && !v.empty(); --n)
            v.erase(v.begin() + static_cast<long>(Pick(v.size())));
        for (std::size_t n = v.size() / 8 + 1; n > 0; --n) {
            const strio::StrEntry added = Chance(3) && !v.empty()
                                              ? strio::StrEntry{v[Pick(v.size())].Id, Chance(2) ? Text() : ""}
                                              : strio::StrEntry{NewId(), Text()};
            v.insert(v.begin() + static_cast<long>(Pick(v.size() + 1)), added);
        }
        for (std::size_t n = v.size() / 10 + 1; n > 0 && v.size() > 1; --n) {
            const std::size_t from = Pick(v.size());
            const strio::StrEntry moved = v[from];
            v.erase(v.begin() + static_cast<long>(from));
            v.insert(v.begin() + static_cast<long>(Pick(v.size() + 1)), moved);
        }
        return v;
    }

    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    bool Chance(int oneIn) { return Pick(static_cast<std::size_t>(oneIn)) == 0; }

private:
    std::string NewId() { return "IDS_" + std::to_string(nextId_++); }
    static std::string Lowered(std::string id) {
        for (char& c : id)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return id;
    }
    // Kana words from a small stock, so that texts recur; now and then an empty one, or one of many words.
    std::string Text() {
        if (Chance(30))
            return {};
        std::string text = Word();
        if (longTexts_ && Chance(6))
            for (std::size_t n = Pick(12) + 12; n > 0; --n)
                text += " " + Word();
        return strio::ansi::FromUtf8(text);
    }
    std::string Word() {
        static const char* const kSyllables[] = {"あ", "か", "さ", "た", "な", "ひ",
                                                 "ふ", "み", "ゆ", "ろ", "ン", "テ"};
        std::string word;
        for (std::size_t n = Pick(3) + 1; n > 0; --n)
            word += kSyllables[Pick(std::size(kSyllables))];
        return word;
    }

    std::mt19937 random_;
    bool longTexts_ = false;
    int nextId_ = 1;
};

// The rule's count of what a carry from `original` to `next` carries, with a translation that pairs with its
// original entry by entry and translates every text: for each ID (as the merge matches them) and text, as many
// entries as both files hold.
inline std::int64_t CarriedByRule(const strio::StrList& original, const strio::StrList& next) {
    std::map<std::pair<std::string, std::string>, std::int64_t> held;
    for (const strio::StrEntry& e : original)
        ++held[{table::FoldKey(e.Id), e.Text}];
    std::int64_t carried = 0;
    for (const strio::StrEntry& e : next)
        if (std::int64_t& n = held[{table::FoldKey(e.Id), e.Text}]; n > 0) {
            --n;
            ++carried;
        }
    return carried;
}

// The units of a bilingual file, as an editor splits it: what comes before the first unit, each unit's text and
// what follows the last. PO: the header, then the units that blank lines part; XLIFF: the <trans-unit> elements.
struct SplitFile {
    std::string head;
    std::vector<std::string> units;
    std::string tail;
};

inline SplitFile SplitPo(const std::string& po) {
    SplitFile split;
    for (std::size_t pos = 0; pos < po.size();) {
        std::size_t end = po.find("\n\n", pos);
        if (end == std::string::npos)
            end = po.size();
        std::string block = po.substr(pos, end - pos);
        while (!block.empty() && block.back() == '\n')
            block.pop_back();
        if (!block.empty() && split.head.empty())
            split.head = block;
        else if (!block.empty())
            split.units.push_back(block);
        pos = end + 2;
    }
    return split;
}

inline std::string JoinPo(const SplitFile& split) {
    std::string po = split.head + "\n";
    for (const std::string& unit : split.units)
        po += "\n" + unit + "\n";
    return po;
}

inline std::vector<std::string> LinesOf(const std::string& block) {
    std::vector<std::string> lines;
    std::istringstream in(block);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The unit with `text` as its msgstr, its fuzzy flag cleared; msgstr is its last field.
inline void FillPo(std::string& block, const std::string& text) {
    std::string filled;
    for (const std::string& line : LinesOf(block)) {
        if (line.starts_with("msgstr "))
            break;
        if (line.starts_with("#,")) {
            std::string flags;
            std::istringstream in(line.substr(2));
            for (std::string flag; std::getline(in, flag, ',');)
                if (flag = flag.substr(flag.find_first_not_of(' ')); flag != "fuzzy")
                    flags += (flags.empty() ? " " : ", ") + flag;
            if (!flags.empty())
                filled += "#," + flags + "\n";
            continue;
        }
        filled += line + "\n";
    }
    filled += "msgstr \"";
    for (const char c : text)
        filled += c == '"' || c == '\\' ? std::string{'\\', c} : std::string{c};
    block = filled + "\"";
}

} // namespace tablelife
