#include "Fill.h"

#include "AnsiCodePage.h"
#include "CsvReader.h"
#include "FilledText.h"
#include "LocaleKey.h"
#include "NameIndex.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <utility>

namespace translation {

namespace {

constexpr std::uint32_t kNone = FilledTranslation::kNone;

int ColumnOf(const std::vector<std::string>& header, std::string_view name) {
    for (std::size_t c = 0; c < header.size(); ++c)
        if (header[c] == name)
            return static_cast<int>(c);
    return -1;
}

// A record of the list, as the matching needs it; texts in code page bytes.
struct Record {
    long long Line = 0;
    std::string Id;         // UTF-8, for messages
    std::string Current;    // 現テキスト
    std::string Suggested;  // 候補 where 一致 is 完全
    std::string Translated; // 訳文
    bool Exact = false;
    bool AnyText = false;        // no 現テキスト column: any entry of the ID will do
    std::uint32_t First = kNone; // the first entry of its ID in the translation
};

// Whether the entry still holds the text the list was made for: the record's current text (2), or the exact
// suggestion that the carry may have written in its place (1); 0 for neither.
int StillToFill(const Record& r, std::string_view text) {
    if (r.AnyText || text == r.Current)
        return 2;
    return r.Exact && text == r.Suggested ? 1 : 0;
}

// Whether the entry holds the record's 訳文 already, filled at an earlier sitting.
bool FilledBefore(const Record& r, std::string_view text) {
    return !r.Translated.empty() && text == r.Translated;
}

// The entry of each record (kNone for none). The records of an ID go with its entries in order, as the list was
// made: the k-th record with the k-th entry still to translate. An entry may hold the record's text to translate or
// its 訳文 already; since a carried entry may hold the same 訳文 or suggestion too, the records of an ID are matched
// to its entries as a whole: as many records as can be, and of those ways the one where most records find their
// current text, then their 訳文 (filled at an earlier sitting), then their suggestion. So a list filled again finds
// the entries it filled, never a carried entry of the same ID and text that holds the suggestion. An ID of very many
// records and entries (more than kMostPairs pairs to weigh) takes its entries in turn instead.
std::vector<std::uint32_t> MatchRecords(const std::vector<Record>& records, const strio::StrList& translation,
                                        const table::NameIndex& ids) {
    constexpr std::size_t kMostPairs = std::size_t{1} << 22;
    std::vector<std::uint32_t> entryOf(records.size(), kNone);
    // The records grouped by ID, in list order within each.
    std::vector<std::uint32_t> order(records.size());
    for (std::uint32_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return records[a].First < records[b].First; });
    std::vector<std::uint32_t> group, entries;
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin;
        while (end < order.size() && records[order[end]].First == records[order[begin]].First)
            ++end;
        const std::uint32_t first = records[order[begin]].First;
        group.assign(order.begin() + static_cast<long>(begin), order.begin() + static_cast<long>(end));
        begin = end;
        if (first == kNone)
            continue;
        entries.clear();
        for (std::uint32_t e = first; e != kNone; e = ids.Next(e))
            entries.push_back(e);
        const std::size_t m = group.size(), n = entries.size();
        auto accepts = [&](std::size_t i, std::size_t j) {
            const Record& r = records[group[i]];
            const std::string& text = translation[entries[j]].Text;
            return StillToFill(r, text) > 0 || FilledBefore(r, text);
        };
        if ((m + 1) * (n + 1) > kMostPairs) {
            std::size_t j = 0;
            for (std::size_t i = 0; i < m; ++i) {
                std::size_t at = j;
                while (at < n && !accepts(i, at))
                    ++at;
                if (at < n) {
                    entryOf[group[i]] = entries[at];
                    j = at + 1;
                }
            }
            continue;
        }
        // best[i][j]: the most records matched, then the most of them at their current text, then at their 訳文,
        // then at their suggestion, among the first i records and the first j entries, in order.
        using Score = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
        std::vector<Score> best((m + 1) * (n + 1), Score{0, 0, 0, 0});
        auto at = [&](std::size_t i, std::size_t j) -> Score& { return best[i * (n + 1) + j]; };
        for (std::size_t i = 1; i <= m; ++i)
            for (std::size_t j = 1; j <= n; ++j) {
                Score score = std::max(at(i - 1, j), at(i, j - 1));
                if (accepts(i - 1, j - 1)) {
                    const auto [matched, current, filled, suggested] = at(i - 1, j - 1);
                    const Record& r = records[group[i - 1]];
                    const std::string& text = translation[entries[j - 1]].Text;
                    const int toFill = StillToFill(r, text);
                    score = std::max(score,
                                     Score{matched + 1, current + (toFill == 2),
                                           filled + (toFill == 0 && FilledBefore(r, text)), suggested + (toFill == 1)});
                }
                at(i, j) = score;
            }
        for (std::size_t i = m, j = n; i > 0 && j > 0;) {
            if (at(i, j) == at(i, j - 1)) {
                --j;
            } else if (at(i, j) == at(i - 1, j)) {
                --i;
            } else {
                entryOf[group[i - 1]] = entries[j - 1];
                --i;
                --j;
            }
        }
    }
    return entryOf;
}

} // namespace

FilledTranslation FillTranslation(std::string_view csv, const strio::StrList& translation, const TokenRules& rules) {
    FilledTranslation filled;
    filled.Translation = &translation;
    filled.Written = static_cast<std::int64_t>(translation.size());
    filled.TextOf.assign(translation.size(), kNone);
    auto refuse = [&filled](long long line, std::string message) {
        filled.Refuse(line, std::move(message));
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

    std::vector<Record> records;
    const table::NameIndex ids(translation);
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
        Record r;
        r.Line = record.Line;
        r.Id = shown(field(idColumn));
        r.Translated = bytes(text);
        if (!StrKeeps(r.Translated))
            return refuse(record.Line,
                          "訳文に STR ファイルに書けない制御文字（" + UnkeptControl(r.Translated) + "）があります");
        r.AnyText = currentColumn < 0;
        r.Current = currentColumn >= 0 ? bytes(field(currentColumn)) : std::string();
        r.Exact = matchColumn >= 0 && shown(field(matchColumn)) == "完全";
        r.Suggested = r.Exact ? bytes(field(suggestedColumn)) : std::string();
        key.clear();
        table::AppendFoldKey(bytes(field(idColumn)), key);
        r.First = ids.First(key, table::NameIndex::Hash(key));
        records.push_back(std::move(r));
    }
    if (reader.Unclosed() != 0)
        return refuse(reader.Unclosed(), "引用符が閉じていません");

    const std::vector<std::uint32_t> entryOf = MatchRecords(records, translation, ids);
    for (std::size_t k = 0; k < records.size(); ++k) {
        const Record& r = records[k];
        const std::uint32_t entry = entryOf[k];
        if (r.Translated.empty())
            continue; // nothing to bring back
        if (entry == kNone)
            return refuse(r.Line, r.First != kNone ? "識別「" + r.Id + "」のテキストが現テキストと一致しません"
                                                   : "識別「" + r.Id + "」が翻訳にありません");
        if (translation[entry].Text == r.Translated) {
            ++filled.AlreadyFilled;
            continue;
        }
        filled.TextOf[entry] = static_cast<std::uint32_t>(filled.Texts.size());
        filled.Texts.push_back(r.Translated);
        ++filled.Filled;
        CheckTexts(translation[entry].Text, filled.Texts.back(), rules, r.Line, translation[entry].Id, filled.Findings);
    }
    return filled;
}

void FilledTranslation::Refuse(long long line, std::string message) {
    Refusal = FillRefusal{line, std::move(message)};
    TextOf.assign(TextOf.size(), kNone);
    Texts.clear();
    Findings.clear();
    Filled = 0;
    AlreadyFilled = 0;
}

strio::StrEntryView FilledTranslation::Entry(std::size_t i) const noexcept {
    const strio::StrEntry& entry = (*Translation)[i];
    return {entry.Id, TextOf[i] == kNone ? std::string_view(entry.Text) : std::string_view(Texts[TextOf[i]])};
}

std::string FillText(const FilledTranslation& filled) {
    return "書込：" + std::to_string(filled.Written) + " 反映：" + std::to_string(filled.Filled) + " 反映済：" +
           std::to_string(filled.AlreadyFilled);
}

} // namespace translation
