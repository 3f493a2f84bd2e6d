/*
 * Turns the three kinds of returned to-do file into one list of units with code page texts.
 * DetectTodoKind picks the kind from the bytes and ReadReturned hands them to the reader for it.
 * PO, XLIFF and UTF-8 CSV texts go through SetTexts, which marks a unit whose text the code page
 * cannot hold and keeps the file; a Shift_JIS CSV is copied byte for byte. A file that cannot be
 * read gives a Refusal and no units.
 */
#include "ReturnedUnits.h"

#include "AnsiCodePage.h"
#include "BilingualUnit.h"
#include "CsvReader.h"
#include "LocaleKey.h"
#include "PoFile.h"
#include "XliffFile.h"

namespace exchange {

namespace {

// UTF-8 text in the code page, in `out`; false where a character does not come back whole (out holds "?" for it).
// ASCII, most IDs and many translations, as it is.
bool ToCodePage(std::string_view utf8, std::string& out) {
    if (table::IsAscii(utf8)) {
        out.assign(utf8);
        return true;
    }
    out = strio::ansi::FromUtf8(utf8);
    return strio::ansi::ToUtf8(out) == utf8;
}

// Fills the unit's code page texts from UTF-8 ones.
void SetTexts(ReturnedUnit& unit, std::string_view id, const std::optional<std::string_view>& source,
              std::string_view target) {
    unit.ShownId.assign(id);
    bool held = ToCodePage(id, unit.Id);
    if (source) {
        unit.Source.emplace();
        // ToCodePage stands before `&& held` so that Source is filled even when the ID has already
        // failed; the other way round, the short circuit would leave it empty.
        held = ToCodePage(*source, *unit.Source) && held;
    }
    unit.Foreign = !held;
    // A translation with "?" in it must not pass for the real one, so Target is emptied. Unheld
    // then tells this case from a unit left untranslated, where both are empty.
    if (!ToCodePage(target, unit.Target)) {
        unit.Unheld = FirstUnheld(target);
        unit.Target.clear();
    }
}

// The first of two columns with the same name wins; -1 stands for a missing one, which the `field`
// lambda of ReadReturnedCsv accepts.
int ColumnOf(const std::vector<std::string>& header, std::string_view name) {
    for (std::size_t c = 0; c < header.size(); ++c)
        if (header[c] == name)
            return static_cast<int>(c);
    return -1;
}

} // namespace

std::string FirstUnheld(std::string_view utf8) {
    // One conversion of the whole text settles the usual case; only a text that fails is converted
    // again character by character.
    if (table::IsAscii(utf8) || strio::ansi::ToUtf8(strio::ansi::FromUtf8(utf8)) == utf8)
        return {};
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 1;
        // Continuation bytes have the form 10xxxxxx, so the character runs up to the next byte
        // that has not: "あ" is E3 81 82, which gives n = 3.
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
            ++n;
        const std::string_view c = utf8.substr(i, n);
        if (strio::ansi::ToUtf8(strio::ansi::FromUtf8(c)) != c)
            return std::string(c);
        i += n;
    }
    return std::string(utf8); // each alone comes back, together they do not
}

TodoKind DetectTodoKind(std::string_view bytes) noexcept {
    // Neither FE nor FF occurs in UTF-8 text. FF FE also opens little-endian UTF-32, so this test
    // covers that as well.
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return TodoKind::Xliff;
    // UTF-16 or UTF-32 without a byte order mark: "<" with NUL bytes beside it.
    if (const std::string_view head = bytes.substr(0, 4); head.find('\0') != std::string_view::npos &&
                                                          head.find_first_not_of('\0') != std::string_view::npos &&
                                                          head[head.find_first_not_of('\0')] == '<')
        return TodoKind::Xliff;
    std::string_view rest = bytes;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
        rest.remove_prefix(3);
    const std::size_t first = rest.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && rest[first] == '<')
        return TodoKind::Xliff;
    for (std::size_t pos = 0; pos < rest.size();) {
        std::size_t end = rest.find('\n', pos);
        if (end == std::string_view::npos)
            end = rest.size();
        std::string_view line = rest.substr(pos, end - pos);
        // Obsolete entries count too, so a PO file with nothing else left in it is still known as
        // PO.
        if (line.substr(0, 3) == "#~ ")
            line.remove_prefix(3);
        for (const std::string_view keyword : {std::string_view("msgid"), std::string_view("msgctxt")})
            if (line.substr(0, keyword.size()) == keyword) {
                const std::size_t quote = line.find_first_not_of(" \t", keyword.size());
                // At least one blank must part keyword and quote. In `msgid "a"` the quote is at
                // 6, past the keyword's 5; in `msgid_plural "a"` the search stops at once on "_"
                // at 5, so the line does not match. The npos test is needed because npos is also
                // greater than 5.
                if (quote > keyword.size() && quote != std::string_view::npos && line[quote] == '"')
                    return TodoKind::Po;
            }
        pos = end + 1;
    }
    return TodoKind::Csv;
}

ReturnedUnits ReadReturnedCsv(std::string_view csv) {
    ReturnedUnits out;
    // Drops the units read so far and moves `out` away, so a call has to be the function's return
    // value.
    auto refuse = [&out](long long line, std::string message) {
        out.Units.clear();
        out.Refusal = ReturnRefusal{line, std::move(message)};
        return std::move(out);
    };
    const bool utf8 = DetectCsvEncoding(csv) == CsvFileEncoding::Utf8;
    // Header names and the 一致 mark are compared as UTF-8, whatever the file's encoding.
    auto shown = [utf8](const std::string& field) { return utf8 ? field : strio::ansi::ToUtf8(field); };

    CsvReader reader(csv);
    CsvRecord record;
    std::vector<std::string> header;
    if (reader.Next(record))
        for (const std::string& name : record.Fields)
            header.push_back(shown(name));
    // Tested before the columns are: an open quote can swallow the names after it, and the refusal
    // would then blame a missing column.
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

    const std::string none;
    while (reader.Next(record)) {
        // A record shorter than the header, or a column that is not there, reads as empty. `none`
        // is declared outside the loop because the lambda returns a reference to it.
        auto field = [&record, &none](int column) -> const std::string& {
            return column >= 0 && static_cast<std::size_t>(column) < record.Fields.size()
                       ? record.Fields[static_cast<std::size_t>(column)]
                       : none;
        };
        ReturnedUnit& unit = out.Units.emplace_back();
        unit.Line = record.Line;
        const bool exact = matchColumn >= 0 && shown(field(matchColumn)) == "完全";
        std::optional<std::string_view> source;
        // The column decides, not the cell: with the column present, an empty cell gives an empty
        // Source, which differs from no Source. The view points into `record` and holds only until
        // the next call of Next.
        if (currentColumn >= 0)
            source = field(currentColumn);
        if (utf8) {
            SetTexts(unit, field(idColumn), source, field(translatedColumn));
            if (exact)
                ToCodePage(field(suggestedColumn), unit.ExactSuggestion);
        } else {
            // A Shift_JIS list holds the bytes of the STR file as they stand.
            unit.ShownId = strio::ansi::ToUtf8(field(idColumn));
            unit.Id = field(idColumn);
            if (source)
                unit.Source.emplace(*source);
            unit.Target = field(translatedColumn);
            if (exact)
                unit.ExactSuggestion = field(suggestedColumn);
        }
        // Set even where 訳文 is empty, so Done alone does not say that there is a translation.
        unit.Done = true; // a spreadsheet has no mark of a draft: a 訳文 filled in is final
    }
    if (reader.Unclosed() != 0)
        return refuse(reader.Unclosed(), "引用符が閉じていません");
    return out;
}

ReturnedUnits ReadReturnedPo(std::string_view bytes) {
    ReturnedUnits out;
    PoCatalogue po = ReadPo(bytes);
    if (po.ErrorLine) {
        out.Refusal = ReturnRefusal{*po.ErrorLine, po.Error};
        return out;
    }
    out.Units.reserve(po.Units.size());
    std::string id;
    for (const PoUnit& unit : po.Units) {
        if (unit.Obsolete || unit.IsHeader())
            continue;
        ReturnedUnit& r = out.Units.emplace_back();
        r.Line = unit.Line;
        // A unit without msgctxt is split as an empty context. `id` is reused from unit to unit,
        // and SetTexts copies it.
        SplitUnitContext(unit.Context.value_or(std::string()), id, r.Occurrence);
        SetTexts(r, id, std::string_view(unit.Id), unit.Strings.empty() ? std::string_view() : unit.Strings[0]);
        r.Done = !unit.Fuzzy();
    }
    return out;
}

ReturnedUnits ReadReturnedXliff(std::string_view bytes) {
    ReturnedUnits out;
    XliffDocument xliff = ReadXliff(bytes);
    if (xliff.ErrorLine) {
        out.Refusal = ReturnRefusal{*xliff.ErrorLine, xliff.Error};
        return out;
    }
    out.Units.reserve(xliff.Units.size());
    for (const XliffUnit& unit : xliff.Units) {
        ReturnedUnit& r = out.Units.emplace_back();
        r.Line = unit.Line;
        r.Occurrence = unit.Occurrence;
        SetTexts(r, unit.Id, std::string_view(unit.Source), unit.Target ? std::string_view(*unit.Target) : "");
        // Only the start of the state counts: "needs-translation" leaves the unit open, while
        // "translated" or an empty state makes it done.
        r.Done = unit.State.rfind("needs-", 0) != 0;
    }
    return out;
}

ReturnedUnits ReadReturned(std::string_view bytes, TodoKind kind) {
    switch (kind) {
    case TodoKind::Po:
        return ReadReturnedPo(bytes);
    case TodoKind::Xliff:
        return ReadReturnedXliff(bytes);
    case TodoKind::Csv:
        break;
    }
    // Standing after the switch, this also returns a value for a kind outside the enumerators.
    return ReadReturnedCsv(bytes);
}

} // namespace exchange
