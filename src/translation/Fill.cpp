#include "Fill.h"

#include "AnsiCodePage.h"
#include "CsvReader.h"
#include "EntriesInTurn.h"
#include "LocaleKey.h"
#include "NameIndex.h"

#include <cstdio>

namespace translation {

namespace {

constexpr std::uint32_t kNone = FilledTranslation::kNone;

int ColumnOf(const std::vector<std::string>& header, std::string_view name) {
    for (std::size_t c = 0; c < header.size(); ++c)
        if (header[c] == name)
            return static_cast<int>(c);
    return -1;
}

// The first character of valid UTF-8 text that does not come back whole from Shift_JIS, or empty.
std::string FirstUnheld(std::string_view utf8) {
    if (strio::ansi::ToUtf8(strio::ansi::FromUtf8(utf8)) == utf8)
        return {};
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 1;
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
            ++n;
        const std::string_view c = utf8.substr(i, n);
        if (strio::ansi::ToUtf8(strio::ansi::FromUtf8(c)) != c)
            return std::string(c);
        i += n;
    }
    return std::string(utf8); // each alone comes back, together they do not
}

// Whether an STR file keeps `text` as it stands: written in the STR layout and read back, it comes back the same.
// Only control characters can fail that: a CR or LF breaks the line, 0x1A ends the file.
bool StrKeeps(std::string_view text) {
    bool control = false;
    for (char c : text)
        control = control || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    if (!control)
        return true;
    std::string bytes;
    strio::AppendStrHeader(bytes, 1);
    strio::AppendStrEntry(bytes, "ID", text);
    strio::StrList back;
    strio::LoadStrText(bytes, back);
    return back.size() == 1 && back[0].Text == text;
}

// The first control character of `text` that an STR file cannot keep, as "U+001A".
std::string UnkeptControl(std::string_view text) {
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 || b == 0x7F) && !StrKeeps(std::string(1, c))) {
            char name[8];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(b));
            return name;
        }
    }
    return "?";
}

} // namespace

FilledTranslation FillTranslation(std::string_view csv, const strio::StrList& translation, const TokenRules& rules) {
    FilledTranslation filled;
    filled.Translation = &translation;
    filled.Written = static_cast<std::int64_t>(translation.size());
    filled.TextOf.assign(translation.size(), kNone);
    auto refuse = [&filled](long long line, std::string message) {
        filled.Refusal = FillRefusal{line, std::move(message)};
        filled.TextOf.assign(filled.TextOf.size(), kNone);
        filled.Texts.clear();
        filled.Findings.clear();
        filled.Filled = 0;
        filled.AlreadyFilled = 0;
        return std::move(filled);
    };

    const bool utf8 = DetectCsvEncoding(csv) == CsvFileEncoding::Utf8;
    auto shown = [utf8](const std::string& field) { return utf8 ? field : strio::ansi::ToUtf8(field); };
    auto bytes = [utf8](const std::string& field) { return utf8 ? strio::ansi::FromUtf8(field) : field; };

    CsvReader reader(csv);
    CsvRecord record;
    std::vector<std::string> header;
    if (reader.Next(record))
        for (const std::string& name : record.Fields)
            header.push_back(shown(name));
    if (reader.Unclosed() != 0)
        return refuse(reader.Unclosed(), "引用符が閉じていません");
    const long long headerLine = header.empty() ? 1 : record.Line;
    const int idColumn = ColumnOf(header, "識別");
    const int currentColumn = ColumnOf(header, "現テキスト");
    const int suggestedColumn = ColumnOf(header, "候補");
    const int matchColumn = ColumnOf(header, "一致");
    const int translatedColumn = ColumnOf(header, "訳文");
    if (idColumn < 0)
        return refuse(headerLine, "「識別」の列がありません");
    if (translatedColumn < 0)
        return refuse(headerLine, "「訳文」の列がありません");

    const table::NameIndex ids(translation);
    EntriesInTurn entries(ids, translation.size());
    const std::string none;
    std::string key;
    while (reader.Next(record)) {
        auto field = [&record, &none](int column) -> const std::string& {
            return column >= 0 && static_cast<std::size_t>(column) < record.Fields.size()
                       ? record.Fields[static_cast<std::size_t>(column)]
                       : none;
        };
        const std::string& text = field(translatedColumn);
        if (text.find_first_of("\r\n") != std::string::npos)
            return refuse(record.Line, "訳文に改行があります");
        if (utf8)
            if (const std::string unheld = FirstUnheld(text); !unheld.empty())
                return refuse(record.Line, "訳文に Shift_JIS にない文字「" + unheld + "」があります");
        const std::string translated = bytes(text);
        if (!StrKeeps(translated))
            return refuse(record.Line, "訳文に STR ファイルに書けない制御文字（" + UnkeptControl(translated) +
                                           "）があります");

        // The next entry of the record's ID that still holds the text the list was made for: the record's current
        // text, or the exact suggestion that the carry wrote in its place. One that holds the 訳文 already was
        // filled at an earlier sitting. Without a 現テキスト column, the entries of the ID in turn.
        key.clear();
        table::AppendFoldKey(bytes(field(idColumn)), key);
        const std::uint32_t first = ids.First(key, table::NameIndex::Hash(key));
        const std::string current = currentColumn >= 0 ? bytes(field(currentColumn)) : std::string();
        const bool exact = matchColumn >= 0 && shown(field(matchColumn)) == "完全";
        const std::string suggested = exact ? bytes(field(suggestedColumn)) : std::string();
        const std::uint32_t entry = entries.TakeIf(first, [&](std::uint32_t e) {
            const std::string& now = translation[e].Text;
            return currentColumn < 0 || now == current || (exact && now == suggested) ||
                   (!translated.empty() && now == translated);
        });
        if (entry == kNone) {
            if (text.empty())
                continue; // nothing to bring back
            const std::string id = shown(field(idColumn));
            return refuse(record.Line, first != kNone ? "識別「" + id + "」のテキストが現テキストと一致しません"
                                                      : "識別「" + id + "」が翻訳にありません");
        }
        if (text.empty())
            continue;
        if (translation[entry].Text == translated) {
            ++filled.AlreadyFilled;
            continue;
        }
        filled.TextOf[entry] = static_cast<std::uint32_t>(filled.Texts.size());
        filled.Texts.push_back(translated);
        ++filled.Filled;
        CheckTexts(translation[entry].Text, filled.Texts.back(), rules, record.Line, translation[entry].Id,
                   filled.Findings);
    }
    if (reader.Unclosed() != 0)
        return refuse(reader.Unclosed(), "引用符が閉じていません");
    return filled;
}

strio::StrEntryView FilledTranslation::Entry(std::size_t i) const noexcept {
    const strio::StrEntry& entry = (*Translation)[i];
    return {entry.Id, TextOf[i] == kNone ? std::string_view(entry.Text) : std::string_view(Texts[TextOf[i]])};
}

std::string FillText(const FilledTranslation& filled) {
    return "書込：" + std::to_string(filled.Written) + " 反映：" + std::to_string(filled.Filled) +
           " 反映済：" + std::to_string(filled.AlreadyFilled);
}

} // namespace translation
