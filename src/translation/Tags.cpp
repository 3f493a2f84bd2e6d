#include "Tags.h"

#include "Utf8.h"

#include <algorithm>
#include <utility>

namespace translation {

namespace {

bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsNameChar(char16_t c) {
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u':' || c == u'.';
}
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Tag names compare as HTML compares them, ignoring ASCII case ("<Enter>" and "<enter>").
bool NameIs(std::u16string_view a, std::u16string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) {
        return (x >= u'A' && x <= u'Z' ? x + 32 : x) == (y >= u'A' && y <= u'Z' ? y + 32 : y);
    });
}

struct Attribute {
    std::u16string_view name; // empty for the game markup's "<color=red>"
    std::u16string_view value;
};

struct Tag {
    enum class Form { Open, Close, Empty };
    std::u16string_view text;
    Form form = Form::Open;
    std::u16string_view name;
    std::vector<Attribute> attributes;
};

std::size_t ReadName(std::u16string_view t, std::size_t j) {
    if (j >= t.size() || !IsAsciiLetter(t[j]))
        return j;
    while (j < t.size() && IsNameChar(t[j]))
        ++j;
    return j;
}

// An attribute's value at t[j]: quoted, or ASCII up to a blank, ">" or "/>"; its end, or j where there is none.
std::size_t ReadValue(std::u16string_view t, std::size_t j, std::u16string_view& value) {
    if (j < t.size() && (t[j] == u'"' || t[j] == u'\'')) {
        const std::size_t end = t.find(t[j], j + 1);
        if (end == std::u16string_view::npos ||
            std::any_of(t.begin() + j, t.begin() + end, [](char16_t c) { return c < 0x20; }))
            return j;
        value = t.substr(j + 1, end - j - 1);
        return end + 1;
    }
    std::size_t end = j;
    while (end < t.size() && t[end] > 0x20 && t[end] < 0x7F && t[end] != u'>' && t[end] != u'<' && t[end] != u'"' &&
           t[end] != u'\'' && !(t[end] == u'/' && end + 1 < t.size() && t[end + 1] == u'>'))
        ++end;
    value = t.substr(j, end - j);
    return end;
}

// The tag at t[i] == '<' into `tag`; its end, or 0 where the brackets hold text.
std::size_t ReadTag(std::u16string_view t, std::size_t i, Tag& tag) {
    std::size_t j = i + 1;
    if (j < t.size() && t[j] == u'/') {
        tag.form = Tag::Form::Close;
        ++j;
    }
    const std::size_t nameEnd = ReadName(t, j);
    if (nameEnd == j)
        return 0;
    tag.name = t.substr(j, nameEnd - j);
    j = nameEnd;
    if (tag.form == Tag::Form::Close) {
        while (j < t.size() && IsBlank(t[j]))
            ++j;
        return j < t.size() && t[j] == u'>' ? (tag.text = t.substr(i, j + 1 - i), j + 1) : 0;
    }
    if (j < t.size() && t[j] == u'=') { // "<color=red>"
        Attribute a;
        const std::size_t end = ReadValue(t, j + 1, a.value);
        if (end == j + 1)
            return 0;
        tag.attributes.push_back(a);
        j = end;
    }
    for (;;) {
        const std::size_t from = j;
        while (j < t.size() && IsBlank(t[j]))
            ++j;
        if (j < t.size() && t[j] == u'>') {
            tag.text = t.substr(i, j + 1 - i);
            return j + 1;
        }
        if (j + 1 < t.size() && t[j] == u'/' && t[j + 1] == u'>') {
            tag.form = Tag::Form::Empty;
            tag.text = t.substr(i, j + 2 - i);
            return j + 2;
        }
        const std::size_t end = ReadName(t, j);
        if (j == from || end == j || end >= t.size() || t[end] != u'=')
            return 0; // a word without "=" after the name: "<standard input>"
        Attribute a{t.substr(j, end - j), {}};
        j = ReadValue(t, end + 1, a.value);
        if (j == end + 1)
            return 0;
        tag.attributes.push_back(a);
    }
}

Tag Parsed(std::u16string_view text) {
    Tag tag;
    ReadTag(text, 0, tag);
    return tag;
}

// An attribute's value with its printf conversions unnumbered: the conversions compare on their own, and a
// translation that numbers them ("<key name='%1$s'>") holds the same tag.
std::u16string WithoutArgumentNumbers(std::u16string_view value) {
    std::u16string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        out += value[i];
        if (value[i] != u'%')
            continue;
        std::size_t j = i + 1;
        while (j < value.size() && value[j] >= u'0' && value[j] <= u'9')
            ++j;
        if (j > i + 1 && j < value.size() && value[j] == u'$')
            i = j;
    }
    return out;
}

std::u16string Lowered(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out)
        c = c >= u'A' && c <= u'Z' ? c + 32 : c;
    return out;
}

// A tag as compared: "<image/>" and "<image />" alike, names of the tag and its attributes in either case, as HTML
// reads them, attributes in any order, the texts of alt and title translated freely. Values keep their case.
std::u16string Key(const Tag& tag) {
    std::u16string key = tag.form == Tag::Form::Close ? u"</" : u"<";
    key += Lowered(tag.name);
    std::vector<std::pair<std::u16string, std::u16string_view>> attributes; // name in lower case, value
    for (const Attribute& a : tag.attributes)
        attributes.emplace_back(Lowered(a.name), a.value);
    std::sort(attributes.begin(), attributes.end());
    for (const auto& [name, value] : attributes) {
        key += name.empty() ? u"" : u" ";
        key += name;
        key += u"=";
        if (name != u"alt" && name != u"title")
            key += WithoutArgumentNumbers(value);
    }
    key += tag.form == Tag::Form::Empty ? u"/>" : u">";
    return key;
}

// Tags that stand alone in HTML as words in angle brackets do: a translation that writes <br> as text is wrong.
bool StandsAlone(std::u16string_view name) {
    return NameIs(name, u"br") || NameIs(name, u"hr") || NameIs(name, u"wbr");
}

struct Elements {
    std::u16string canonical;   // the elements, each with its children, in an order of their own
    std::vector<bool> closed;   // per tag: an opening tag closed in the text
    const Tag* stray = nullptr; // the first closing tag without its opening before it
};

// The text's tags as elements: an opening tag with the closing one of its name that follows, around what lies
// between; a tag that is never closed stands alone, as "<br>" does.
Elements ElementsOf(const std::vector<Tag>& tags) {
    Elements e;
    e.closed.assign(tags.size(), false);
    struct Frame {
        std::size_t open;
        std::vector<std::u16string> children;
    };
    std::vector<Frame> stack(1);
    auto end = [&](bool closed) {
        Frame f = std::move(stack.back());
        stack.pop_back();
        std::vector<std::u16string>& parent = stack.back().children;
        if (!closed) {
            parent.push_back(Key(tags[f.open]));
            std::move(f.children.begin(), f.children.end(), std::back_inserter(parent));
            return;
        }
        e.closed[f.open] = true;
        std::sort(f.children.begin(), f.children.end());
        std::u16string element = Key(tags[f.open]) + u"(";
        for (const std::u16string& child : f.children)
            element += child + u",";
        parent.push_back(element + u")");
    };
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const Tag& tag = tags[i];
        if (tag.form == Tag::Form::Open) {
            stack.push_back({i, {}});
        } else if (tag.form == Tag::Form::Empty) {
            stack.back().children.push_back(Key(tag));
        } else {
            std::size_t match = stack.size() - 1;
            while (match > 0 && !NameIs(tags[stack[match].open].name, tag.name))
                --match;
            if (match == 0) {
                e.stray = e.stray ? e.stray : &tag;
                stack.back().children.push_back(Key(tag));
                continue;
            }
            while (stack.size() - 1 > match)
                end(false);
            end(true);
        }
    }
    while (stack.size() > 1)
        end(false);
    std::sort(stack[0].children.begin(), stack[0].children.end());
    for (const std::u16string& child : stack[0].children)
        e.canonical += child + u",";
    return e;
}

// Words in angle brackets that the text never closes and the other text lacks, taken as text ("<file>") as long
// as the other text has as many bracketed texts ("<ファイル>").
void DropWordsTranslatedAsText(std::vector<Tag>& tags, const std::vector<Tag>& other, std::size_t otherBracketed) {
    const std::vector<bool> closed = ElementsOf(tags).closed;
    std::vector<std::u16string> otherKeys;
    for (const Tag& tag : other)
        otherKeys.push_back(Key(tag));
    std::vector<Tag> kept;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const Tag& tag = tags[i];
        if (otherBracketed > 0 && IsBareWord(tag.text) && !closed[i] && !StandsAlone(tag.name)) {
            const auto same = std::find(otherKeys.begin(), otherKeys.end(), Key(tag));
            if (same == otherKeys.end()) {
                --otherBracketed;
                continue;
            }
            otherKeys.erase(same);
        }
        kept.push_back(tag);
    }
    tags = std::move(kept);
}

std::string Listed(const std::vector<const Tag*>& tags) {
    std::string out;
    for (const Tag* tag : tags)
        out += "「" + Utf8(tag->text) + "」";
    return out;
}

} // namespace

std::size_t TagLength(std::u16string_view t, std::size_t i) {
    Tag tag;
    const std::size_t end = ReadTag(t, i, tag);
    return end == 0 ? 0 : end - i;
}

std::size_t BracketedTextLength(std::u16string_view t, std::size_t i) {
    for (std::size_t j = i + 1; j < t.size(); ++j) {
        if (t[j] == u'>')
            return j > i + 1 ? j + 1 - i : 0;
        if (t[j] == u'<' || t[j] < 0x20 || (t[j] == u'\\' && j + 1 < t.size() && t[j + 1] == u'n'))
            return 0;
    }
    return 0;
}

bool IsBareWord(std::u16string_view tag) {
    return tag.size() > 2 && tag.front() == u'<' && tag.back() == u'>' && ReadName(tag, 1) == tag.size() - 1;
}

void CompareTags(const std::vector<std::u16string_view>& original, std::size_t originalBracketed,
                 const std::vector<std::u16string_view>& translated, std::size_t translatedBracketed,
                 std::vector<std::string>& messages) {
    if (original.empty() && translated.empty())
        return;
    std::vector<Tag> o, t;
    std::transform(original.begin(), original.end(), std::back_inserter(o), Parsed);
    std::transform(translated.begin(), translated.end(), std::back_inserter(t), Parsed);
    const std::vector<Tag> originalTags = o;
    DropWordsTranslatedAsText(o, t, translatedBracketed);
    DropWordsTranslatedAsText(t, originalTags, originalBracketed);

    // The same tags, as many of each.
    std::vector<const Tag*> missing, added;
    for (const Tag& tag : t)
        added.push_back(&tag);
    for (const Tag& tag : o) {
        const auto same = std::find_if(added.begin(), added.end(), [&](const Tag* a) { return Key(*a) == Key(tag); });
        if (same == added.end())
            missing.push_back(&tag);
        else
            added.erase(same);
    }
    if (!missing.empty() || !added.empty()) {
        std::string message = "タグが原文と違います（";
        if (!missing.empty())
            message += "足りない：" + Listed(missing);
        if (!missing.empty() && !added.empty())
            message += " ";
        if (!added.empty())
            message += "余分：" + Listed(added);
        messages.push_back(message + "）");
        return;
    }

    // The same elements.
    const Elements oe = ElementsOf(o);
    const Elements te = ElementsOf(t);
    if (oe.canonical == te.canonical)
        return;
    // A closing tag before any opening of its name: the two are swapped ("</b>bold<b>").
    const auto opening = std::find_if(t.begin(), t.end(), [&](const Tag& tag) {
        return te.stray && tag.form == Tag::Form::Open && NameIs(tag.name, te.stray->name);
    });
    if (te.stray && !oe.stray && opening != t.end() && opening->text.data() > te.stray->text.data()) {
        messages.push_back("タグの順序が違います：「" + Utf8(te.stray->text) + "」は「" + Utf8(opening->text) +
                           "」の後に置いてください");
        return;
    }
    std::u16string skeleton;
    for (const Tag& tag : o)
        skeleton += tag.text;
    messages.push_back("タグの入れ子が原文と違います：原文（" + Utf8(skeleton) + "）と同じに入れ子にしてください");
}

} // namespace translation
