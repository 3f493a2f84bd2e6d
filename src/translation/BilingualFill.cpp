/*
 * Takes a PO or XLIFF file back in and works out which texts of a translation it changes, without
 * changing the translation itself. FromPo and FromXliff bring both formats to ReturnedUnit;
 * FillFromBilingual then finds each unit's entry in the original, goes through the pairs to the
 * entry in the translation, and records the new text. The first unit that doesn't fit refuses the
 * whole file. DetectTodoKind tells the formats apart by their bytes.
 */
#include "BilingualFill.h"

#include "AnsiCodePage.h"
#include "BilingualUnits.h"
#include "FilledText.h"
#include "LocaleKey.h"
#include "NameIndex.h"
#include "PoFile.h"
#include "TranslationPairs.h"
#include "XliffFile.h"

namespace translation {

namespace {

constexpr std::uint32_t kNone = FilledTranslation::kNone;

// A unit of either format, as fill needs it.
struct ReturnedUnit {
    long long Line = 0;
    std::string Id;
    std::uint32_t Occurrence = 1;
    std::string Source;
    std::string Target;
    // Whether the target is to be filled in. A unit that is not taken must still match an entry,
    // and claims it.
    bool Taken = false;
};

// With a Refusal set, Units is empty.
struct ReturnedUnits {
    std::vector<ReturnedUnit> Units;
    std::optional<FillRefusal> Refusal;
};

ReturnedUnits FromPo(std::string_view bytes, bool useFuzzy) {
    ReturnedUnits out;
    PoCatalogue po = ReadPo(bytes);
    if (po.ErrorLine) {
        out.Refusal = FillRefusal{*po.ErrorLine, po.Error};
        return out;
    }
    out.Units.reserve(po.Units.size());
    for (PoUnit& unit : po.Units) {
        // Neither kind stands for an entry of the original, so looking them up would refuse the
        // file.
        if (unit.Obsolete || unit.IsHeader())
            continue;
        ReturnedUnit& r = out.Units.emplace_back();
        r.Line = unit.Line;
        SplitUnitContext(unit.Context.value_or(std::string()), r.Id, r.Occurrence);
        r.Source = std::move(unit.Id);
        // Only the first string is read; further plural forms are passed over.
        if (!unit.Strings.empty())
            r.Target = std::move(unit.Strings[0]);
        r.Taken = !r.Target.empty() && (useFuzzy || !unit.Fuzzy());
    }
    return out;
}

ReturnedUnits FromXliff(std::string_view bytes, bool useFuzzy) {
    ReturnedUnits out;
    XliffDocument xliff = ReadXliff(bytes);
    if (xliff.ErrorLine) {
        out.Refusal = FillRefusal{*xliff.ErrorLine, xliff.Error};
        return out;
    }
    out.Units.reserve(xliff.Units.size());
    for (XliffUnit& unit : xliff.Units) {
        ReturnedUnit& r = out.Units.emplace_back();
        r.Line = unit.Line;
        r.Id = std::move(unit.Id);
        r.Occurrence = unit.Occurrence;
        r.Source = std::move(unit.Source);
        r.Target = unit.Target.value_or(std::string());
        // rfind from position 0 tests for the prefix, so "needs-translation" and
        // "needs-review-translation" are both held back unless useFuzzy is set. Any other state,
        // an empty one included, counts as finished.
        r.Taken = !r.Target.empty() && (useFuzzy || unit.State.rfind("needs-", 0) != 0);
    }
    return out;
}

// UTF-8 text in the code page; ASCII, most IDs and many translations, as it is.
std::string CodePage(std::string_view utf8) {
    return table::IsAscii(utf8) ? std::string(utf8) : strio::ansi::FromUtf8(utf8);
}

} // namespace

// The tests run from the plainest sign to the weakest: a UTF-16 byte order mark, a first visible
// character '<', then a PO keyword at the start of some line. What passes none of them is CSV.
TodoKind DetectTodoKind(std::string_view bytes) noexcept {
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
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
        if (line.substr(0, 3) == "#~ ")
            line.remove_prefix(3);
        for (const std::string_view keyword : {std::string_view("msgid"), std::string_view("msgctxt")})
            if (line.substr(0, keyword.size()) == keyword) {
                // At least one blank must stand between keyword and quote: `msgid "a"` is
                // accepted, while `msgid_plural "a"` fails because the first non-blank comes right
                // at the keyword's end.
                const std::size_t quote = line.find_first_not_of(" \t", keyword.size());
                if (quote > keyword.size() && quote != std::string_view::npos && line[quote] == '"')
                    return TodoKind::Po;
            }
        pos = end + 1;
    }
    return TodoKind::Csv;
}

// Any kind other than Xliff is read as PO. The result points to `translation`, which must outlive
// it. TextOf holds, per translation entry, an index into Texts, or kNone where the text stays as
// it is.
FilledTranslation FillFromBilingual(std::string_view bytes, TodoKind kind, const strio::StrList& original,
                                    const strio::StrList& translation, bool useFuzzy, const TokenRules& rules) {
    FilledTranslation filled;
    filled.Translation = &translation;
    filled.Written = static_cast<std::int64_t>(translation.size());
    filled.TextOf.assign(translation.size(), kNone);
    // Moves `filled` away, so each call has to be returned at once.
    auto refuse = [&filled](long long line, std::string message) {
        filled.Refuse(line, std::move(message));
        return std::move(filled);
    };

    ReturnedUnits returned = kind == TodoKind::Xliff ? FromXliff(bytes, useFuzzy) : FromPo(bytes, useFuzzy);
    if (returned.Refusal)
        return refuse(returned.Refusal->Line, returned.Refusal->Message);

    const table::NameIndex ids(original);
    const TranslationPairs pairs = PairTranslation(original, translation, ids);
    std::vector<bool> claimed(original.size(), false);
    std::string key;
    for (const ReturnedUnit& unit : returned.Units) {
        // The original's entry of the unit's ID and source text at the unit's occurrence.
        const std::string id = CodePage(unit.Id);
        const std::string source = CodePage(unit.Source);
        // AppendFoldKey adds to the buffer, so the key of the unit before has to go first.
        key.clear();
        table::AppendFoldKey(id, key);
        std::uint32_t entry = kNone;
        std::uint32_t seen = 0;
        // Only entries with the same source text are counted. If an ID has the texts A, B, A in
        // this order, occurrence 2 of A is the third entry.
        for (std::uint32_t line = ids.First(key, table::NameIndex::Hash(key)); line != table::NameIndex::kNone;
             line = ids.Next(line))
            if (original[line].Text == source && ++seen == unit.Occurrence) {
                entry = line;
                break;
            }
        if (entry == kNone || pairs.OfOriginal[entry] == TranslationPairs::kNone)
            return refuse(unit.Line, "識別「" + unit.Id + "」のこのテキストの項目が" +
                                         (entry == kNone ? "原文にありません" : "翻訳にありません"));
        if (claimed[entry])
            return refuse(unit.Line, "識別「" + unit.Id + "」のこのテキストの項目は前の単位が取り込み済みです");
        // Claimed before Taken is looked at, so a second unit for the same entry is refused even
        // if the first one fills nothing.
        claimed[entry] = true;
        if (!unit.Taken)
            continue;
        if (unit.Target.find_first_of("\r\n") != std::string::npos)
            return refuse(unit.Line, "識別「" + unit.Id + "」の訳文に改行があります");
        // Tested on the UTF-8 text, before the conversion, so that the message can quote the
        // character.
        if (const std::string unheld = FirstUnheld(unit.Target); !unheld.empty())
            return refuse(unit.Line,
                          "識別「" + unit.Id + "」の訳文に Shift_JIS にない文字「" + unheld + "」があります");
        const std::uint32_t target = pairs.OfOriginal[entry];
        std::string text = CodePage(unit.Target);
        if (!StrKeeps(text))
            return refuse(unit.Line, "識別「" + unit.Id + "」の訳文に STR ファイルに書けない制御文字（" +
                                         UnkeptControl(text) + "）があります");
        // Runs before the comparison below, so texts that are already in place are checked too.
        // Findings are collected and don't stop the fill.
        CheckTexts(original[entry].Text, text, rules, unit.Line, translation[target].Id, filled.Findings);
        if (translation[target].Text == text) {
            ++filled.AlreadyFilled;
            continue;
        }
        // The index is taken before the push, when the size equals the new text's position: the
        // first changed text gets 0.
        filled.TextOf[target] = static_cast<std::uint32_t>(filled.Texts.size());
        filled.Texts.push_back(std::move(text));
        ++filled.Filled;
    }
    return filled;
}

} // namespace translation
