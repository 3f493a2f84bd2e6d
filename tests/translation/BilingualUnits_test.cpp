#include "BilingualUnits.h"
#include "Fill.h"
#include "Merge.h"
#include "PoFile.h"
#include "StrGenerator.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// A msgctxt names an ID and the unit's place among those of that ID and text: the mark comes off only where the
// writer puts it, so an ID that merely looks similar stays whole.
TEST(BilingualUnits, a_context_gives_back_the_id_and_occurrence_it_was_made_of) {
    for (const auto& [id, occurrence] : std::vector<std::pair<std::string, std::uint32_t>>{
             {"IDS_YES", 1}, {"IDS_YES", 2}, {"IDS_YES", 12}, {"", 3}, {"a ‹2›", 2}, {"x›", 1}}) {
        std::string backId;
        std::uint32_t back = 0;
        exchange::SplitUnitContext(exchange::UnitContext(id, occurrence), backId, back);
        EXPECT_EQ(backId, id);
        EXPECT_EQ(back, occurrence);
    }
    for (const char* whole : {"IDS ‹1›", "IDS ‹02›", "IDS ‹›", "IDS‹2›", "IDS ‹2x›", "IDS ‹2› ", "‹2›"}) {
        std::string id;
        std::uint32_t occurrence = 0;
        exchange::SplitUnitContext(whole, id, occurrence);
        EXPECT_EQ(id, whole);
        EXPECT_EQ(occurrence, 1u);
    }
}

TEST(BilingualUnits, the_kind_of_a_todo_file_is_told_by_its_content) {
    using K = exchange::TodoKind;
    const std::pair<std::string, K> cases[] = {
        {"識別,状態,現テキスト,訳文\r\na,b,c,d\r\n", K::Csv},
        {"\xEF\xBB\xBF識別,訳文\r\nmsgid,x\r\n", K::Csv},
        {"# comment\nmsgid \"\"\nmsgstr \"\"\n", K::Po},
        {"\xEF\xBB\xBFmsgctxt \"a\"\nmsgid \"b\"\nmsgstr \"\"\n", K::Po},
        {"#~ msgid \"b\"\n#~ msgstr \"\"\n", K::Po},
        {"\xEF\xBB\xBF  \n<?xml version=\"1.0\"?><xliff/>", K::Xliff},
        {std::string("\xFF\xFE<\0", 4), K::Xliff},
        {std::string("\0<\0?", 4), K::Xliff},  // UTF-16 BE without a byte order mark
        {std::string("<\0\0\0", 4), K::Xliff}, // UTF-32 LE
        {std::string("a,\0<\n", 5), K::Csv},
        {"", K::Csv},
    };
    for (const auto& [bytes, kind] : cases)
        EXPECT_EQ(exchange::DetectTodoKind(bytes), kind) << bytes;
}

// A file of many units is made in parts side by side, each part from a unit of its own: a unit made from any place
// is the one that one pass in turn makes there, and the files hold the units in turn.
TEST(BilingualUnits, a_unit_made_from_any_place_is_the_one_made_in_turn) {
    const strio::StrList base = strgen::MakeStrList(20000);
    strio::StrList next = strgen::MakeNextVersion(base);
    next.push_back(next[5]);                          // an ID twice with the same text
    next.push_back({next[6].Id, "\x95\x5C\x8E\xA6"}); // and with another
    table::ComparisonTable rows;
    table::MergeStrings(rows, base);
    table::MergeStrings(rows, next);
    strio::StrList translation;
    for (std::size_t i = 0; i < base.size(); ++i)
        if (i % 7 != 0)
            translation.push_back({base[i].Id, "T" + std::to_string(i % 500)});
    const strio::PackedStrList original(base);
    const strio::PackedStrList packedTranslation(translation);
    translation::CarriedTranslation carried = translation::CarryTranslation(rows, original, packedTranslation);
    translation::AddSuggestions(carried, original, false);
    ASSERT_GT(carried.Todo.size(), 1000u);

    translation::BilingualUnits units(carried, original);
    std::vector<exchange::BilingualUnit> inTurn;
    for (exchange::BilingualUnit unit; units.Next(unit);)
        inTurn.push_back(unit);
    ASSERT_EQ(inTurn.size(), carried.Entries.size());
    const auto fields = [](const exchange::BilingualUnit& u) {
        return std::tie(u.Id, u.Occurrence, u.Source, u.Target, u.State, u.RowState, u.Previous, u.PreviousTranslation,
                        u.Suggested, u.SuggestedFor, u.Match, u.MatchPercent);
    };
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                                 std::size_t{4097}, std::size_t{12345}, inTurn.size() - 1}) {
        translation::BilingualUnits::Cursor cursor = units.At(at);
        exchange::BilingualUnit unit;
        ASSERT_TRUE(units.Next(cursor, unit)) << at;
        EXPECT_EQ(fields(unit), fields(inTurn[at])) << at;
    }
    translation::BilingualUnits::Cursor end = units.At(inTurn.size());
    exchange::BilingualUnit unit;
    EXPECT_FALSE(units.Next(end, unit));

    const exchange::BilingualHeader header{"new.str", "en"};
    std::string po;
    translation::WriteBilingualPo(carried, original, header, [&po](std::string_view bytes) { po += bytes; });
    const exchange::PoCatalogue catalogue = exchange::ReadPo(po);
    ASSERT_FALSE(catalogue.ErrorLine) << catalogue.Error;
    ASSERT_EQ(catalogue.Units.size(), inTurn.size() + 1);
    for (std::size_t i = 0; i < inTurn.size(); ++i) {
        const exchange::PoUnit& read = catalogue.Units[i + 1];
        ASSERT_EQ(read.Context, exchange::UnitContext(inTurn[i].Id, inTurn[i].Occurrence)) << i;
        ASSERT_EQ(read.Id, inTurn[i].Source) << i;
        ASSERT_EQ(read.Strings.at(0), inTurn[i].Target) << i;
    }
    std::string xliff;
    translation::WriteBilingualXliff(carried, original, header, [&xliff](std::string_view bytes) { xliff += bytes; });
    std::size_t number = 0;
    for (std::size_t at = xliff.find("<trans-unit id=\""); at != std::string::npos;
         at = xliff.find("<trans-unit id=\"", at + 1)) {
        ++number;
        const std::string expected = "<trans-unit id=\"" + std::to_string(number) + "\"";
        ASSERT_EQ(xliff.compare(at, expected.size(), expected), 0) << number;
    }
    EXPECT_EQ(number, inTurn.size());
}

} // namespace
