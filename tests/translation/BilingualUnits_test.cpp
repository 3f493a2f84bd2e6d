#include "BilingualFill.h"
#include "BilingualUnits.h"

#include <gtest/gtest.h>

namespace {

// A msgctxt names an ID and the unit's place among those of that ID and text: the mark comes off only where the
// writer puts it, so an ID that merely looks similar stays whole.
TEST(BilingualUnits, a_context_gives_back_the_id_and_occurrence_it_was_made_of) {
    for (const auto& [id, occurrence] : std::vector<std::pair<std::string, std::uint32_t>>{
             {"IDS_YES", 1}, {"IDS_YES", 2}, {"IDS_YES", 12}, {"", 3}, {"a ‹2›", 2}, {"x›", 1}}) {
        std::string backId;
        std::uint32_t back = 0;
        translation::SplitUnitContext(translation::UnitContext(id, occurrence), backId, back);
        EXPECT_EQ(backId, id);
        EXPECT_EQ(back, occurrence);
    }
    for (const char* whole : {"IDS ‹1›", "IDS ‹02›", "IDS ‹›", "IDS‹2›", "IDS ‹2x›", "IDS ‹2› ", "‹2›"}) {
        std::string id;
        std::uint32_t occurrence = 0;
        translation::SplitUnitContext(whole, id, occurrence);
        EXPECT_EQ(id, whole);
        EXPECT_EQ(occurrence, 1u);
    }
}

TEST(BilingualUnits, the_kind_of_a_todo_file_is_told_by_its_content) {
    using K = translation::TodoKind;
    const std::pair<std::string, K> cases[] = {
        {"識別,状態,現テキスト,訳文\r\na,b,c,d\r\n", K::Csv},
        {"\xEF\xBB\xBF識別,訳文\r\nmsgid,x\r\n", K::Csv},
        {"# comment\nmsgid \"\"\nmsgstr \"\"\n", K::Po},
        {"\xEF\xBB\xBFmsgctxt \"a\"\nmsgid \"b\"\nmsgstr \"\"\n", K::Po},
        {"#~ msgid \"b\"\n#~ msgstr \"\"\n", K::Po},
        {"\xEF\xBB\xBF  \n<?xml version=\"1.0\"?><xliff/>", K::Xliff},
        {std::string("\xFF\xFE<\0", 4), K::Xliff},
        {"", K::Csv},
    };
    for (const auto& [bytes, kind] : cases)
        EXPECT_EQ(translation::DetectTodoKind(bytes), kind) << bytes;
}

} // namespace
