#include "Fill.h"

#include "AnsiCodePage.h"
#include "CsvReader.h"
#include "LocaleKey.h"
#include "NameIndex.h"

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
    const int translatedColumn = ColumnOf(header, "訳文");
    if (idColumn < 0)
        return refuse(headerLine, "「識別」の列がありません");
    if (translatedColumn < 0)
        return refuse(headerLine, "「訳文」の列がありません");

    const table::NameIndex ids(translation);
    std::vector<bool> taken(translation.size(), false);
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

        // The entry of the record's ID whose text is still the record's current text, not taken before.
        key.clear();
        table::AppendFoldKey(bytes(field(idColumn)), key);
        const std::string current = currentColumn >= 0 ? bytes(field(currentColumn)) : std::string();
        bool idFound = false;
        std::uint32_t entry = kNone;
        for (std::uint32_t line = ids.First(key, table::NameIndex::Hash(key)); line != table::NameIndex::kNone;
             line = ids.Next(line)) {
            idFound = true;
            if (!taken[line] && (currentColumn < 0 || translation[line].Text == current)) {
                entry = line;
                break;
            }
        }
        if (entry == kNone) {
            if (text.empty())
                continue; // nothing to bring back
            const std::string id = shown(field(idColumn));
            return refuse(record.Line, idFound ? "識別「" + id + "」のテキストが現テキストと一致しません"
                                               : "識別「" + id + "」が翻訳にありません");
        }
        taken[entry] = true;
        if (text.empty())
            continue;
        filled.TextOf[entry] = static_cast<std::uint32_t>(filled.Texts.size());
        filled.Texts.push_back(bytes(text));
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
    return "書込：" + std::to_string(filled.Written) + " 反映：" + std::to_string(filled.Filled);
}

} // namespace translation
