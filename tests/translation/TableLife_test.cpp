#include "TableLife.h"
#include "ToolRun.h"
#include "XliffSchema.h"

#include "BilingualUnits.h"
#include "Carry.h"
#include "CsvReader.h"
#include "CsvTable.h"
#include "Fill.h"
#include "Merge.h"
#include "OpenTranslation.h"
#include "Review.h"
#include "SortProc.h"
#include "TranslationPairs.h"
#include "TranslatorCsv.h"
#include "TranslatorLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <sstream>

namespace {

using tablelife::FillPo;
using tablelife::JoinPo;
using tablelife::LinesOf;
using tablelife::SplitFile;
using tablelife::SplitPo;
using tablelife::Translate;

strio::StrList Written(const translation::CarriedTranslation& carried) {
    strio::StrList list;
    for (std::size_t i = 0; i < carried.Entries.size(); ++i)
        list.push_back({std::string(carried.Entry(i).Id), std::string(carried.Entry(i).Text)});
    return list;
}

strio::StrList Written(const translation::FilledTranslation& filled) {
    strio::StrList list;
    for (std::size_t i = 0; i < filled.TextOf.size(); ++i)
        list.push_back({std::string(filled.Entry(i).Id), std::string(filled.Entry(i).Text)});
    return list;
}

// The to-do list with the 訳文 of its first `count` records filled in, as a translator does in a spreadsheet: the
// translation of each record's current text. Also counts the records filled with a text, and of them those whose
// entry holds their 訳文 already (the carry wrote the exact suggestion in).
struct FilledList {
    std::string csv;
    std::int64_t texts = 0;
    std::int64_t inPlace = 0;
};
FilledList FillIn(const std::string& todo, std::size_t count, bool exactWrittenIn) {
    FilledList filled;
    exchange::CsvReader reader(todo);
    exchange::CsvRecord record;
    for (std::size_t n = 0; reader.Next(record); ++n) {
        // Columns: 識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致,訳文
        if (n > 0 && n <= count) {
            record.Fields[7] = Translate(record.Fields[2]);
            if (!record.Fields[7].empty()) {
                ++filled.texts;
                filled.inPlace += exactWrittenIn && strio::ansi::ToUtf8(record.Fields[6]) == "完全";
            }
        }
        std::vector<std::string_view> fields(record.Fields.begin(), record.Fields.end());
        table::AppendCsvRecord(filled.csv, fields);
    }
    return filled;
}

std::vector<long long> Lines(std::size_t count) {
    std::vector<long long> lines(count);
    std::iota(lines.begin(), lines.end(), 1);
    return lines;
}

SplitFile SplitXliff(const std::string& xliff) {
    SplitFile split;
    std::size_t pos = xliff.rfind('\n', xliff.find("<trans-unit ")) + 1;
    split.head = xliff.substr(0, pos);
    for (std::size_t at; (at = xliff.find("<trans-unit ", pos)) != std::string::npos;) {
        const std::size_t end = xliff.find("</trans-unit>\n", at) + std::string_view("</trans-unit>\n").size();
        split.units.push_back(xliff.substr(pos, end - pos));
        pos = end;
    }
    split.tail = xliff.substr(pos);
    return split;
}

std::string JoinXliff(const SplitFile& split) {
    std::string xliff = split.head;
    for (const std::string& unit : split.units)
        xliff += unit;
    return xliff + split.tail;
}

// What an editor shows of a unit (texts UTF-8), and how far it is.
struct ShownUnit {
    std::string source;
    std::string target;
    bool final = false; // not fuzzy, no "needs-..." state
    bool exact = false; // the carry's suggestion for it is exact (候補の一致：完全)
};

// A PO string's lines from `line` on: the keyword's string and the "..." lines that continue it. The editor's texts
// hold no escapes but \" and \\.
std::string PoString(const std::vector<std::string>& lines, std::size_t line) {
    std::string text;
    for (std::size_t i = line; i < lines.size() && (i == line || lines[i].starts_with('"')); ++i) {
        const std::size_t open = lines[i].find('"');
        for (std::size_t c = open + 1; c + 1 < lines[i].size(); ++c)
            text += lines[i][c] == '\\' ? lines[i][++c] : lines[i][c];
    }
    return text;
}

ShownUnit ShowPo(const std::string& block) {
    ShownUnit shown;
    const std::vector<std::string> lines = LinesOf(block);
    bool fuzzy = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("#,"))
            fuzzy = lines[i].find("fuzzy") != std::string::npos;
        else if (lines[i].starts_with("msgid "))
            shown.source = PoString(lines, i);
        else if (lines[i].starts_with("msgstr "))
            shown.target = PoString(lines, i);
    }
    shown.final = !fuzzy;
    shown.exact = block.find("#. 候補の一致：完全") != std::string::npos;
    return shown;
}

// The text of the first element `name` (its start tag begins with "<name"), unescaped.
std::string XmlText(const std::string& block, const std::string& name) {
    const std::size_t open = block.find('>', block.find("<" + name)) + 1;
    std::string text = block.substr(open, block.find("</" + name + ">", open) - open);
    for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, std::string_view(entity).size(), c);
    return text;
}

ShownUnit ShowXliff(const std::string& block) {
    ShownUnit shown;
    shown.source = XmlText(block, "source");
    shown.target = XmlText(block, "target");
    shown.final = block.find("<target state=\"needs-") == std::string::npos;
    shown.exact = block.find("候補の一致：完全") != std::string::npos;
    return shown;
}

void FillXliff(std::string& block, const std::string& text) {
    const std::size_t open = block.find("<target");
    const std::size_t close = block.find("</target>", open);
    std::string element = "<target state=\"translated\">";
    for (const char c : text)
        element += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string{c};
    block.replace(open, close - open, element);
}

// The PO as msgcat --width=78 writes it (strings longer than the line split at spaces into continuation lines),
// or, without gettext, as our own wrapping at spaces does.
std::string Rewrapped(const std::string& po, const testtools::ScratchDir& dir) {
    static const bool haveMsgcat = testtools::Have("msgcat");
    if (haveMsgcat) {
        const std::string in = dir.Write("edited.po", po);
        const std::string out = dir.Path("wrapped.po");
        EXPECT_EQ(testtools::Run("msgcat --width=78 -o " + testtools::Quote(out) + " " + testtools::Quote(in)), 0);
        return testtools::ReadAll(out);
    }
    std::string wrapped;
    for (const std::string& line : LinesOf(po)) {
        const std::size_t quote = line.find(" \"");
        if (line.size() <= 78 || line.starts_with('#') || quote == std::string::npos) {
            wrapped += line + "\n";
            continue;
        }
        wrapped += line.substr(0, quote) + " \"\"\n";
        std::string rest = line.substr(quote + 2, line.size() - quote - 3);
        while (rest.size() > 76) {
            std::size_t cut = rest.rfind(' ', 75);
            cut = cut == std::string::npos || cut == 0 ? rest.find(' ', 76) : cut;
            if (cut == std::string::npos)
                break;
            wrapped += "\"" + rest.substr(0, cut + 1) + "\"\n";
            rest.erase(0, cut + 1);
        }
        wrapped += "\"" + rest + "\"\n";
    }
    return wrapped;
}

enum class Bilingual { Po, Xliff };

// What a sitting did, for the counts that fill must give: the units filled with a text, of them those whose entry
// holds it already (the carry wrote the exact suggestion in), the other units marked final with a text (carried, or
// filled at an earlier sitting), and the units left not final with a text that would change their entry.
struct Sitting {
    std::string file;
    std::int64_t texts = 0;
    std::int64_t inPlace = 0;
    std::int64_t doneBefore = 0;
    std::int64_t unconfirmed = 0;
};

// A translator's sitting in a translation editor: of the units still to translate (not final, or without a
// translation), it fills all, or about half at the first sitting, with the translation of their source and marks
// them final; before the later sittings it shows the units in another order; it saves a PO wrapped as msgcat does.
Sitting Edit(const std::string& file, Bilingual kind, bool firstSitting, bool exactWrittenIn,
             tablelife::Versions& random, const testtools::ScratchDir& dir) {
    const bool po = kind == Bilingual::Po;
    SplitFile split = po ? SplitPo(file) : SplitXliff(file);
    if (!firstSitting)
        for (std::size_t i = split.units.size(); i > 1; --i)
            std::swap(split.units[i - 1], split.units[random.Pick(i)]);
    Sitting sitting;
    for (std::string& unit : split.units) {
        const ShownUnit shown = po ? ShowPo(unit) : ShowXliff(unit);
        const std::string translated = Translate(strio::ansi::FromUtf8(shown.source));
        const bool inPlace = exactWrittenIn && shown.exact;
        const bool toTranslate = !shown.final || (shown.target.empty() && !shown.source.empty());
        if (toTranslate && (!firstSitting || random.Chance(2))) {
            po ? FillPo(unit, translated) : FillXliff(unit, translated);
            sitting.texts += !translated.empty();
            sitting.inPlace += !translated.empty() && inPlace;
        } else if (shown.final) {
            sitting.doneBefore += !shown.target.empty();
        } else {
            sitting.unconfirmed +=
                !shown.target.empty() && !(inPlace && shown.target == strio::ansi::ToUtf8(translated));
        }
    }
    sitting.file = po ? Rewrapped(JoinPo(split), dir) : JoinXliff(split);
    return sitting;
}

// Every entry of the new original holds the translation of its own text, and review finds nothing.
void ExpectFinished(const strio::StrList& next, const strio::StrList& finished) {
    const translation::TranslationPairs pairs = translation::PairTranslation(next, finished);
    for (std::size_t o = 0; o < next.size(); ++o) {
        ASSERT_NE(pairs.OfOriginal[o], translation::TranslationPairs::kNone) << o;
        ASSERT_EQ(finished[pairs.OfOriginal[o]].Text, Translate(next[o].Text)) << o;
    }
    EXPECT_TRUE(translation::ReviewTranslation(next, Lines(next.size()), finished, Lines(finished.size()),
                                               translation::TokenRules())
                    .empty());
}

// One round's carried translation, taken back from what the translator returns.
struct Round {
    const strio::StrList& next;
    const translation::CarriedTranslation& carried;
    const strio::PackedStrList& original; // the translation's original, which the carry was given
    bool exactWrittenIn;
};

// The to-do list filled in two sittings (half of it, then all of it).
void ReturnTodoList(const Round& round, strio::StrList& finished) {
    std::string todo;
    translation::WriteTodoList(round.carried, round.original, [&todo](std::string_view bytes) { todo += bytes; });
    const FilledList half = FillIn(todo, round.carried.Todo.size() / 2, round.exactWrittenIn);
    const FilledList all = FillIn(todo, round.carried.Todo.size(), round.exactWrittenIn);
    const strio::StrList written = Written(round.carried);
    const translation::FilledTranslation first =
        translation::FillTranslation(exchange::ReadReturnedCsv(half.csv), &round.next, written, false);
    ASSERT_FALSE(first.Refusal) << first.Refusal->Line << ": " << first.Refusal->Message;
    EXPECT_EQ(first.Filled, half.texts - half.inPlace);
    EXPECT_EQ(first.AlreadyFilled, half.inPlace);
    const strio::StrList sitting = Written(first);
    const translation::FilledTranslation second =
        translation::FillTranslation(exchange::ReadReturnedCsv(all.csv), &round.next, sitting, false);
    ASSERT_FALSE(second.Refusal) << second.Refusal->Line << ": " << second.Refusal->Message << "\n" << all.csv;
    EXPECT_EQ(second.Filled, all.texts - all.inPlace - first.Filled);
    EXPECT_EQ(second.AlreadyFilled, all.inPlace + first.Filled);
    finished = Written(second);
    ExpectFinished(round.next, finished);
}

// The carried translation written as a PO or an XLIFF, filled in an editor in two sittings, the second on the
// file the first saved, and each sitting's file taken back.
void ReturnBilingual(const Round& round, Bilingual kind, tablelife::Versions& random, const testtools::ScratchDir& dir,
                     strio::StrList& finished) {
    SCOPED_TRACE(kind == Bilingual::Po ? "PO" : "XLIFF");
    std::string file;
    const auto write = [&file](std::string_view bytes) { file += bytes; };
    const exchange::BilingualHeader header{"new.str", "en"};
    if (kind == Bilingual::Po)
        translation::WriteBilingualPo(round.carried, round.original, header, write);
    else
        translation::WriteBilingualXliff(round.carried, round.original, header, write);
    static const bool haveMsgfmt = testtools::Have("msgfmt");

    strio::StrList translation = Written(round.carried);
    for (const bool firstSitting : {true, false}) {
        SCOPED_TRACE(firstSitting ? "first sitting" : "second sitting");
        const Sitting sitting = Edit(file, kind, firstSitting, round.exactWrittenIn, random, dir);
        file = sitting.file;
        if (kind == Bilingual::Po && haveMsgfmt) {
            const std::string po = dir.Write("sitting.po", file);
            EXPECT_EQ(testtools::Run("msgfmt --check -o /dev/null " + testtools::Quote(po)), 0) << file;
        }
        if (kind == Bilingual::Xliff) { // the editor's file is still strict XLIFF 1.2
            EXPECT_TRUE(testtools::IsStrictXliff(file));
        }
        const translation::FilledTranslation filled = translation::FillTranslation(
            kind == Bilingual::Po ? exchange::ReadReturnedPo(file) : exchange::ReadReturnedXliff(file), &round.next,
            translation, false);
        ASSERT_FALSE(filled.Refusal) << filled.Refusal->Line << ": " << filled.Refusal->Message << "\n" << file;
        EXPECT_EQ(filled.Filled, sitting.texts - sitting.inPlace) << file;
        EXPECT_EQ(filled.AlreadyFilled, sitting.inPlace + sitting.doneBefore) << file;
        EXPECT_EQ(filled.Unconfirmed, sitting.unconfirmed) << file;
        translation = Written(filled);
    }
    finished = translation;
    ExpectFinished(round.next, finished);
}

// The life of one seed's table: each round a new version merged, the translation carried over with suggestions
// (written in or not), taken back as a filled to-do list (and, with `bilingual`, as a PO and an XLIFF filled in an
// editor), reviewed, and carried once more onto its own original.
void Live(unsigned seed, bool bilingual) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const testtools::ScratchDir dir("tablelife");
    tablelife::Versions versions(seed, bilingual);
    strio::StrList original = versions.First(24);
    strio::StrList translation = tablelife::TranslateAll(original);
    table::ComparisonTable rows;
    table::MergeStrings(rows, original);
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const strio::StrList next = versions.Next(original);
        table::MergeStrings(rows, next);
        if (versions.Chance(3)) // a click on a column heading: the IDs come out in another order
            table::SortRows(rows, table::ClickedSortKey(0, static_cast<int>(versions.Pick(5))));
        const strio::PackedStrList packedOriginal(original);
        const strio::PackedStrList packedTranslation(translation);
        translation::CarriedTranslation carried =
            translation::CarryTranslation(rows, packedOriginal, packedTranslation);
        const bool putExact = versions.Chance(2);
        translation::AddSuggestions(carried, packedOriginal, putExact);
        ASSERT_EQ(carried.Counts.Carried, tablelife::CarriedByRule(original, next));
        ASSERT_EQ(carried.Counts.Written, static_cast<std::int64_t>(next.size()));
        ASSERT_EQ(carried.Counts.Unpaired, 0);

        const Round taken{next, carried, packedOriginal, putExact};
        strio::StrList finished;
        ReturnTodoList(taken, finished);
        if (bilingual)
            for (const Bilingual kind : {Bilingual::Po, Bilingual::Xliff}) {
                strio::StrList edited;
                ReturnBilingual(taken, kind, versions, dir, edited);
                EXPECT_EQ(edited, finished);
            }
        if (testing::Test::HasFatalFailure())
            return;

        // Carried once more onto its own original, the finished translation stays as it is.
        const strio::PackedStrList packedNext(next);
        const strio::PackedStrList packedFinished(finished);
        const translation::CarriedTranslation again = translation::CarryTranslation(rows, packedNext, packedFinished);
        EXPECT_EQ(Written(again), finished);
        EXPECT_EQ(again.Counts.Untranslated, 0);

        original = next;
        translation = finished;
    }
}

TEST(TableLife, the_translation_holds_round_after_round) {
    for (unsigned seed = 1; seed <= 40; ++seed)
        Live(seed, false);
}

// The same life with long texts, each round's translation also written as a PO and an XLIFF and taken back from
// an editor that reorders the units and rewraps the lines: fewer seeds, as each round runs gettext.
TEST(TableLife, the_translation_holds_through_po_and_xliff) {
    for (unsigned seed = 1; seed <= 8; ++seed)
        Live(seed, true);
}

// The same life in the window's model: each round a new version dropped onto the open translation (its version for
// the next taken before the merge, the translation opened again after it), the rows to do edited with the
// translation of their texts (some a column pasted, some a suggestion taken where it is the right one), saved.
void LiveInModel(unsigned seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const testtools::ScratchDir dir("tablelife_model");
    tablelife::Versions versions(seed);
    strio::StrList original = versions.First(24);
    table::ComparisonTable rows;
    table::MergeStrings(rows, original);
    auto open = std::make_unique<translation::OpenTranslation>(rows, strio::PackedStrList(original),
                                                               strio::PackedStrList(tablelife::TranslateAll(original)));
    EXPECT_FALSE(open->IsNewVersion());
    EXPECT_EQ(open->FindingCount(), 0u);
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const strio::StrList next = versions.Next(original);
        translation::OpenTranslation::Version version = open->ForNextVersion();
        open.reset();
        table::MergeStrings(rows, next);
        if (versions.Chance(3))
            table::SortRows(rows, table::ClickedSortKey(0, static_cast<int>(versions.Pick(5))));
        open = std::make_unique<translation::OpenTranslation>(rows, std::move(version.Original),
                                                              std::move(version.Translation));
        ASSERT_EQ(open->Carried().Carried, tablelife::CarriedByRule(original, next));
        ASSERT_EQ(open->size(), next.size());
        EXPECT_EQ(open->Counts().Done, open->Carried().Carried);

        std::vector<std::pair<std::uint32_t, std::string>> column;
        for (std::uint32_t e = 0; e < open->size(); ++e) {
            if (!open->IsToDo(e))
                continue;
            const std::string right = Translate(std::string(open->Written(e).Text)); // a row to do holds its text
            if (open->SuggestionOf(e).Kind != translation::SuggestionKind::None && open->SuggestedText(e) == right &&
                versions.Chance(2))
                EXPECT_TRUE(open->TakeSuggestion(e));
            else if (versions.Chance(2))
                column.emplace_back(e, right);
            else
                open->Edit(e, right);
        }
        open->Edit(std::move(column));
        EXPECT_EQ(open->Counts().Done, static_cast<std::int64_t>(next.size()));
        EXPECT_EQ(open->FindingCount(), 0u);
        EXPECT_TRUE(open->Modified() || open->Counts().Done == open->Carried().Carried);
        open->Save(dir.Path("round.str"));
        EXPECT_FALSE(open->Modified());

        strio::StrList finished;
        strio::LoadStrFile(dir.Path("round.str"), finished);
        ExpectFinished(next, finished);
        if (testing::Test::HasFatalFailure())
            return;
        original = next;
    }
}

TEST(TableLife, the_open_translation_holds_round_after_round) {
    for (unsigned seed = 1; seed <= 40; ++seed)
        LiveInModel(seed);
}

} // namespace
