/*
 * Checks how cli::Utf16Sink turns UTF-8 bytes written to a stream into UTF-16 pieces: when a piece
 * goes out, and what becomes of split or malformed sequences.
 */
#include "ConsoleOutput.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// What a console would be handed, one piece per call.
struct Recorder {
    // Declared before the sink, whose callback appends here, so it is built first and destroyed
    // last.
    std::vector<std::u16string> pieces;
    cli::Utf16Sink sink{[this](std::u16string_view text) { pieces.emplace_back(text); }};
    std::ostream stream{&sink};
};

TEST(Utf16Sink, lines_go_out_as_utf16_at_each_line_end_and_flush) {
    Recorder r;
    r.stream << "velbrook-cli: 한국.str: ファイルが見つかりません\n";
    ASSERT_EQ(r.pieces.size(), 1u);
    EXPECT_EQ(r.pieces[0], u"velbrook-cli: 한국.str: ファイルが見つかりません\n");
    r.stream << "読込：2";
    EXPECT_EQ(r.pieces.size(), 1u);
    r.stream << std::flush;
    ASSERT_EQ(r.pieces.size(), 2u);
    EXPECT_EQ(r.pieces[1], u"読込：2");
}

TEST(Utf16Sink, a_character_cut_between_writes_waits_for_its_rest) {
    const std::string text = "表😀";
    // The text is 3 + 4 bytes, so cuts 1 to 6 fall inside a character, except 3, which falls
    // between the two.
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
        Recorder r;
        r.stream.write(text.data(), static_cast<std::streamsize>(cut)) << std::flush;
        r.stream.write(text.data() + cut, static_cast<std::streamsize>(text.size() - cut)) << std::flush;
        std::u16string all;
        for (const std::u16string& p : r.pieces)
            all += p;
        EXPECT_EQ(all, u"表😀") << cut;
    }
}

TEST(Utf16Sink, bytes_that_are_no_utf8_become_the_replacement_character) {
    Recorder r;
    // Split in two because b is a hex digit and would join the \xFF escape; \x83 is a lone
    // continuation byte, \x65 a plain e.
    r.stream << "a\xFF"
                "b\x83\x65\n";
    ASSERT_EQ(r.pieces.size(), 1u);
    EXPECT_EQ(r.pieces[0], u"a\uFFFDb\uFFFDe\n");
}

} // namespace
