/*
 * Checks the PO reader and writer and the c-format rule against gettext's own behaviour. Inline
 * texts go through ReadPo, which gives back either units or an error with its line; AppendPoUnit
 * and WriteBilingualPo make texts that are then read back. Where msgfmt, xgettext, msgcat or
 * msgconv is installed, scratch files are given to it and its verdict is held against the
 * reader's. The expectations that need no tool run first, so a test that skips halfway has still
 * checked them. ErrorLine has to be tested before Units, since the units are meaningful only for a
 * text that was read.
 */
#include "PoFile.h"

#include "BilingualUnits.h"
#include "Carry.h"
#include "Merge.h"

#include "ToolRun.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using exchange::PoUnit;

// One text with both line endings: the header unit ends its lines with CR LF, the rest with LF,
// and a CR LF has to count as one line for the numbers below to hold.
TEST(PoFile, reads_units_with_their_comments_flags_previous_texts_and_lines) {
    const std::string po = "# header comment\r\n"
                           "msgid \"\"\r\n"
                           "msgstr \"\"\r\n"
                           "\"Content-Type: text/plain; charset=utf-8\\n\"\r\n"
                           "\r\n"
                           "# translator\n"
                           "#. state\n"
                           "#: file.c:1\n"
                           "#, fuzzy, c-format\n"
                           "#| msgctxt \"OLD\"\n"
                           "#| msgid \"old \"\n"
                           "#| \"text\"\n"
                           "msgctxt \"ID\"\n"
                           "msgid \"a\\\"b\\\\c\\td\" \"e\"\n"
                           "\"f\\n\"\n"
                           "msgstr \"\\101\\x42\\n\"\n"
                           "msgid \"one\"\n" // no blank line between units
                           "msgid_plural \"many\"\n"
                           "msgstr[0] \"ein\"\n"
                           "msgstr[1] \"viele\"\n"
                           "\n"
                           "#~ msgctxt \"GONE\"\n"
                           "#~ msgid \"gone\"\n"
                           "#~ msgstr \"weg\"\n";
    // The asserts stop the test here if the text is refused or split wrongly, as the indexing
    // below needs four units.
    const exchange::PoCatalogue c = exchange::ReadPo(po);
    ASSERT_FALSE(c.ErrorLine) << c.Error;
    ASSERT_EQ(c.Units.size(), 4u);

    EXPECT_TRUE(c.Units[0].IsHeader());
    EXPECT_EQ(c.Units[0].Line, 2);
    EXPECT_EQ(c.Units[0].TranslatorComments, std::vector<std::string>{"header comment"});

    const PoUnit& u = c.Units[1];
    EXPECT_EQ(u.Line, 13);
    EXPECT_EQ(u.Context, "ID");
    // Three quoted strings make this text, two on the msgid line and one on the next: a"b\c, tab,
    // d, then e, then f and a line break. Adjacent strings are joined with nothing between.
    EXPECT_EQ(u.Id, "a\"b\\c\tdef\n");
    // \101 is octal for 65, A, and \x42 is 66, B.
    EXPECT_EQ(u.Strings, std::vector<std::string>{"AB\n"});
    EXPECT_TRUE(u.Fuzzy());
    EXPECT_EQ(u.Flags, (std::vector<std::string>{"fuzzy", "c-format"}));
    EXPECT_EQ(u.PreviousContext, "OLD");
    // The previous text is continued over #| lines just as a msgid is over plain ones: "old " and
    // "text" are joined.
    EXPECT_EQ(u.PreviousId, "old text");
    EXPECT_EQ(u.TranslatorComments, std::vector<std::string>{"translator"});
    EXPECT_EQ(u.ExtractedComments, std::vector<std::string>{"state"});
    EXPECT_EQ(u.References, std::vector<std::string>{"file.c:1"});

    EXPECT_EQ(c.Units[2].Line, 17);
    EXPECT_EQ(c.Units[2].IdPlural, "many");
    EXPECT_EQ(c.Units[2].Strings, (std::vector<std::string>{"ein", "viele"}));
    // Context is optional, and a unit without msgctxt has none; that differs from an empty one. It
    // also shows that the context "ID" of the unit before is not carried over.
    EXPECT_FALSE(c.Units[2].Context);

    EXPECT_TRUE(c.Units[3].Obsolete);
    EXPECT_EQ(c.Units[3].Context, "GONE");
    EXPECT_EQ(c.Units[3].Strings, std::vector<std::string>{"weg"});
    // A header has an empty msgid; this unit is obsolete but has a text, and the #~ mark does not
    // change that.
    EXPECT_FALSE(c.Units[3].IsHeader());
}

TEST(PoFile, what_gettext_would_not_read_is_refused_with_its_line) {
    const struct {
        const char* name;
        std::string po;
        long long line;
        // A part of the message is enough, so the wording around it can change without touching
        // the table.
        const char* message;
    } cases[] = {
        {"string never closed", "msgid \"a\nmsgstr \"\"\n", 1, "文字列"},
        {"unknown escape", "msgid \"a\\q\"\nmsgstr \"\"\n", 1, "エスケープ"},
        {"msgid without msgstr", "msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"\"\n", 1, "msgstr がありません"},
        {"msgstr at the end missing", "msgid \"a\"\n", 1, "msgstr がありません"},
        {"msgstr without msgid", "msgstr \"a\"\n", 1, "msgid がありません"},
        {"unknown keyword", "msgid \"a\"\nmsgstr \"\"\nmsgfoo \"b\"\n", 3, "PO の行"},
        {"plural without msgstr[N]", "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr \"\"\n", 3, "msgstr[N]"},
        {"string without keyword", "\"a\"\n", 1, "キーワード"},
        {"invalid UTF-8", "msgid \"a\"\nmsgstr \"\x82\xA0\"\n", 2, "UTF-8"},
        {"invalid UTF-8 by an escape", "msgid \"a\"\nmsgstr \"\\xAA\"\n", 2, "UTF-8"},
        {"a charset that changes ASCII",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-7\\n\"\n\nmsgid \"a+\"\nmsgstr \"\"\n", 1,
         "UTF-7"},
        {"a charset nobody knows",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=X-NONE\\n\"\n\nmsgid \"a\"\nmsgstr \"\"\n", 1,
         "X-NONE"},
    };
    // The name is streamed into each expectation, as the line of a failure is the same for all
    // cases.
    for (const auto& c : cases) {
        const exchange::PoCatalogue po = exchange::ReadPo(c.po);
        ASSERT_TRUE(po.ErrorLine) << c.name;
        EXPECT_EQ(*po.ErrorLine, c.line) << c.name;
        EXPECT_NE(po.Error.find(c.message), std::string::npos) << c.name << ": " << po.Error;
    }
}

// A header that msgfmt --check asks for, five lines: the cases' own lines begin at line 6.
const std::string kHeader = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                            "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";

// Small files and what gettext 0.21 makes of them: msgfmt --check's verdict stands beside each. What msgfmt takes
// is read (the last unit's msgid and msgstr shown), what it refuses is refused at the line it names. Where msgfmt
// is installed, its verdict on each file is checked as well.
TEST(PoFile, reads_and_refuses_as_msgfmt_does) {
    const struct {
        const char* name;
        std::string po;
        // Looked for as a part of msgfmt's output, in the cases with a line; for the others it
        // only says "ok" and is not compared.
        const char* msgfmt; // its verdict
        long long line;     // 0: read
        // The row of escapes shows how numbers are cut: \x4142 keeps its low byte 0x42, B; \1234
        // takes three octal digits, 0123, S, and leaves the 4; \477 is 0x13F, whose low byte 0x3F
        // is a question mark. In "a\0b" "c" the NUL drops the b, but the next string is still
        // joined, which gives ac. For a duplicate, the part looked for names the line of the first
        // definition, 6, while the error's own line is 9.
        const char* text;   // read: the last unit's msgid "|" msgstr; refused: a part of the message
    } cases[] = {
        {"a stale #| string begins the next unit",
         kHeader + "#| msgid \"old\"\nmsgid \"a\"\nmsgstr \"b\"\n\n#| \"cont\"\nmsgid \"c\"\nmsgstr \"d\"\n",
         "syntax error", 10, "#|"},
        {"a #| string after a blank line continues",
         kHeader + "#| msgid \"old\"\n\n#| \" more\"\nmsgid \"a\"\nmsgstr \"b\"\n", "ok", 0, "a|b"},
        {"a comment between #| and msgid", kHeader + "#| msgid \"old\"\n#, fuzzy\nmsgid \"a\"\nmsgstr \"b\"\n",
         "syntax error", 7, "msgid"},
        {"#| msgctxt without #| msgid", kHeader + "#| msgctxt \"c\"\nmsgid \"a\"\nmsgstr \"b\"\n", "syntax error", 7,
         "#| msgid"},
        {"#| msgid twice", kHeader + "#| msgid \"x\"\n#| msgid \"y\"\nmsgid \"a\"\nmsgstr \"b\"\n", "syntax error", 7,
         "msgid"},
        {"#| msgstr", kHeader + "#| msgstr \"x\"\nmsgid \"a\"\nmsgstr \"b\"\n", "unknown", 6, "msgstr"},
        {"comments after the last unit",
         kHeader + "msgid \"a\"\nmsgstr \"b\"\n\n# end\n#~ \n#. x\n#: f.c:1\n#, fuzzy\n#~ # gone\n", "ok", 0, "a|b"},
        {"a comment right after the last msgstr, no line break at the end",
         kHeader + "msgid \"a\"\nmsgstr \"b\"\n# end", "ok", 0, "a|b"},
        {"a #| text after the last unit", kHeader + "msgid \"a\"\nmsgstr \"b\"\n\n#| msgid \"x\"\n", "syntax error", 9,
         "msgid"},
        {"an obsolete msgid after the last unit", kHeader + "msgid \"a\"\nmsgstr \"b\"\n\n#~ msgid \"x\"\n",
         "missing 'msgstr' section", 9, "msgstr がありません"},
        {"\\'", kHeader + "msgid \"a\\'\"\nmsgstr \"b\"\n", "invalid control sequence", 6, "エスケープ"},
        {"\\?", kHeader + "msgid \"a\\?\"\nmsgstr \"b\"\n", "invalid control sequence", 6, "エスケープ"},
        {"\\e", kHeader + "msgid \"a\"\nmsgstr \"\\e\"\n", "invalid control sequence", 7, "エスケープ"},
        {"\\u", kHeader + "msgid \"a\\u0041\"\nmsgstr \"b\"\n", "invalid control sequence", 6, "エスケープ"},
        {"\\X", kHeader + "msgid \"a\\X41\"\nmsgstr \"b\"\n", "invalid control sequence", 6, "エスケープ"},
        {"\\x without digits", kHeader + "msgid \"a\\xg\"\nmsgstr \"b\"\n", "invalid control sequence", 6,
         "エスケープ"},
        {"\\8", kHeader + "msgid \"a\\8\"\nmsgstr \"b\"\n", "invalid control sequence", 6, "エスケープ"},
        {"the escapes msgfmt takes; a NUL ends a string's text",
         kHeader + "msgid \"e\"\nmsgstr \"\\a\\b\\f\\v\\r|\\x41\\x4142|\\101\\1234\\477|\\\\\\\"|a\\0b\" \"c\"\n", "ok",
         0, "e|\a\b\f\v\r|AB|AS4?|\\\"|ac"},
        {"keywords on one line, a lone CR between", kHeader + "msgid \"a\" msgstr \"b\"\rmsgid\t\"c\"msgstr\"d\"\n",
         "ok", 0, "c|d"},
        {"a string after a blank line continues", kHeader + "msgid \"a\"\nmsgstr \"b\"\n\n\"c\"\n", "ok", 0, "a|bc"},
        {"msgstr [ 00 ] spaced", kHeader + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr [ 00 ] \"x\"\nmsgstr[1] \"y\"\n",
         "ok", 0, "a|x"},
        {"#~ msgid, then msgstr", kHeader + "#~ msgid \"a\"\nmsgstr \"b\"\n", "inconsistent use of #~", 7, "#~"},
        {"msgid, then #~ msgstr", kHeader + "msgid \"a\"\n#~ msgstr \"b\"\n", "inconsistent use of #~", 7, "#~"},
        {"#| before an obsolete unit", kHeader + "#| msgid \"x\"\n#~ msgid \"a\"\n#~ msgstr \"b\"\n",
         "inconsistent use of #~", 7, "#~"},
        {"#~| before an obsolete unit", kHeader + "#~| msgid \"x\"\n#~ msgid \"a\"\n#~ \"a\"\n#~msgstr \"b\"\n", "ok",
         0, "aa|b"},
        {"first msgstr[N] not 0", kHeader + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"x\"\n",
         "first plural form has nonzero index", 8, "0"},
        {"msgstr[N] with a gap", kHeader + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[2] \"y\"\n",
         "plural form has wrong index", 9, "順"},
        {"msgstr[0] without msgid_plural", kHeader + "msgid \"a\"\nmsgstr[0] \"x\"\n", "missing 'msgid_plural' section",
         7, "msgid_plural"},
        {"msgstr after msgid_plural", kHeader + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr \"x\"\n", "syntax error", 8,
         "msgstr[N]"},
        {"msgid_plural without msgstr[N]", kHeader + "msgid \"a\"\nmsgid_plural \"as\"\n", "missing 'msgstr[]' section",
         6, "msgstr[N]"},
        {"a comment between msgid and msgstr", kHeader + "msgid \"a\"\n# c\nmsgstr \"b\"\n", "missing 'msgstr' section",
         6, "msgstr がありません"},
        {"a comment between msgctxt and msgid", kHeader + "msgctxt \"x\"\n# c\nmsgid \"a\"\nmsgstr \"b\"\n",
         "syntax error", 7, "msgid"},
        {"msgctxt without msgid", kHeader + "msgctxt \"x\"\nmsgstr \"b\"\n", "syntax error", 7, "msgid"},
        {"a unit twice", kHeader + "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"a\"\nmsgstr \"c\"\n",
         "duplicate message definition", 9, "6 行にも"},
        {"a unit and an obsolete one alike", kHeader + "msgid \"a\"\nmsgstr \"b\"\n\n#~ msgid \"a\"\n#~ msgstr \"c\"\n",
         "duplicate message definition", 9, "6 行にも"},
        {"an empty msgctxt is a context",
         kHeader + "msgid \"a\"\nmsgstr \"b\"\n\nmsgctxt \"\"\nmsgid \"a\"\nmsgstr \"c\"\n", "ok", 0, "a|c"},
        {"a keyword in capitals", kHeader + "MSGID \"a\"\nmsgstr \"b\"\n", "unknown", 6, "PO の行"},
        {"domain", kHeader + "domain \"d\"\nmsgid \"a\"\nmsgstr \"b\"\n", "directive ignored", 6, "domain"},
        {"bytes that are no UTF-8 in a string", kHeader + "msgid \"a\"\nmsgstr \"\x82\xA0\"\n",
         "invalid multibyte sequence", 7, "UTF-8"},
        {"bytes that are no UTF-8 in a comment", kHeader + "# \x82\xA0\nmsgid \"a\"\nmsgstr \"b\"\n", "ok", 0, "a|b"},
        {"a byte order mark", "\xEF\xBB\xBF" + kHeader + "msgid \"a\"\nmsgstr \"b\"\n", "syntax error", 1, "BOM"},
    };
    // Asked once, before the loop. Without msgfmt the test goes on instead of skipping, since the
    // reader's half of each case needs no tool.
    const bool haveMsgfmt = testtools::Have("msgfmt");
    const testtools::ScratchDir dir("po_cases");
    for (const auto& c : cases) {
        const exchange::PoCatalogue po = exchange::ReadPo(c.po);
        // The line decides which half of the table applies: 0 is no line of a file, so it can
        // stand for "read".
        if (c.line == 0) {
            ASSERT_FALSE(po.ErrorLine) << c.name << ": " << *po.ErrorLine << ": " << po.Error;
            // back() on an empty list would be undefined, hence an assert and not an expectation.
            ASSERT_FALSE(po.Units.empty()) << c.name;
            const PoUnit& last = po.Units.back();
            // Only the last unit is compared, as the header and earlier units are there to lead up
            // to it. For a plural unit this shows msgstr[0].
            EXPECT_EQ(last.Id + "|" + (last.Strings.empty() ? "" : last.Strings[0]), c.text) << c.name;
        } else {
            // Must hold before ErrorLine is dereferenced below.
            ASSERT_TRUE(po.ErrorLine) << c.name;
            EXPECT_EQ(*po.ErrorLine, c.line) << c.name << ": " << po.Error;
            EXPECT_NE(po.Error.find(c.text), std::string::npos) << c.name << ": " << po.Error;
        }
        if (haveMsgfmt) {
            // The same bytes that ReadPo got, so that both verdicts are about one text.
            const std::string file = dir.Write("case.po", c.po);
            // msgfmt reports on stderr, which is joined to stdout before the pipe. The grep drops
            // its remarks on header fields that kHeader leaves out; they would otherwise stand in
            // the output of the good files too.
            const std::string said = testtools::Output("msgfmt --check -o /dev/null " + testtools::Quote(file) +
                                                       " 2>&1 | grep -v 'header field'");
            // The output decides, not an exit status: whatever remains after the grep counts as a
            // refusal, a mere warning such as "directive ignored" for a domain line included.
            EXPECT_EQ(said.empty(), c.line == 0) << c.name << ": msgfmt says " << said;
            if (c.line != 0) {
                EXPECT_NE(said.find(c.msgfmt), std::string::npos) << c.name << ": msgfmt says " << said;
            }
        }
    }
}

// C's printf formats as xgettext finds them in a C file, but for prose with a '%' before a space: xgettext takes
// "50% off" for the space flag and the conversion %o, and msgfmt --check would then refuse "50%オフ".
TEST(PoFile, a_c_format_is_found_as_xgettext_finds_it_but_for_prose) {
    // The two verdicts differ only in the last four rows. In "50% off" xgettext sees a space flag
    // and the conversion o, in "10% discount" a space flag and d; ours wants no space after the
    // percent sign. "%<PRId64>" is a format to xgettext alone. Numbered and plain arguments may
    // not be mixed ("%1$s %s"), and no number may be left out ("%2$s" without a first argument);
    // on these both agree.
    const struct {
        const char* text;
        bool ours;
        bool xgettext;
    } cases[] = {
        {"%d files", true, true},
        {"%s", true, true},
        {"%5.2f", true, true},
        {"%zu", true, true},
        {"%lld", true, true},
        {"100%%", true, true},
        {"%%d", true, true},
        {"%-10s|", true, true},
        {"%*d", true, true},
        {"%.*s", true, true},
        {"%1$s %2$d", true, true},
        {"%1$*2$d", true, true},
        {"%#x %+d %'d %0d", true, true},
        {"%hhd %jd %Lf %qd", true, true},
        {"%c %C %S %p %n %m", true, true},
        {"%e %E %g %G %a %A", true, true},
        {"%x %X %o %u %i", true, true},
        {"no percent", false, false},
        {"100%", false, false},
        {"a % b", false, false},
        {"%s %", false, false},
        {"%5%", false, false},
        {"%q", false, false},
        {"%1$s %s", false, false},
        {"%2$s", false, false},
        {"%<PRId64>", false, true},
        {"50% off", false, true},
        {"10% discount", false, true},
        {"% d", false, true},
    };
    // Runs before the skip, so our column is checked on machines without gettext as well.
    for (const auto& c : cases)
        EXPECT_EQ(exchange::IsCFormat(c.text), c.ours) << c.text;
    if (!testtools::Have("xgettext"))
        GTEST_SKIP() << "gettext (xgettext) is not installed: scripts/install-deps installs it";
    const testtools::ScratchDir dir("po_cformat");
    // A C source with one marked call for each case. The texts are pasted in as they stand, so a
    // new case that holds a quote or a backslash would have to be escaped here first.
    std::string program = "void f(void) {\n";
    for (const auto& c : cases)
        program += std::string("_(\"") + c.text + "\");\n";
    const std::string source = dir.Write("f.c", program + "}\n");
    // -k_ makes xgettext take the argument of _ as a text to translate. It has to succeed, as the
    // template read next is its output.
    ASSERT_EQ(testtools::Run("xgettext -k_ -o " + testtools::Quote(dir.Path("f.pot")) + " " + testtools::Quote(source)),
              0);
    // The reader under test also reads the template, so a refusal here would point to ReadPo and
    // not to the format rule.
    const exchange::PoCatalogue pot = exchange::ReadPo(testtools::ReadAll(dir.Path("f.pot")));
    ASSERT_FALSE(pot.ErrorLine) << pot.Error;
    for (const auto& c : cases) {
        // Units are found by their text, not by position, so the template's header unit and the
        // order of the others do not matter.
        const auto unit =
            std::find_if(pot.Units.begin(), pot.Units.end(), [&c](const PoUnit& u) { return u.Id == c.text; });
        // find_if gives end() if xgettext left the text out; the assert keeps that from being
        // dereferenced below.
        ASSERT_NE(unit, pot.Units.end()) << c.text;
        // Only the exact flag counts, whatever other flags stand beside it.
        const bool marked = std::find(unit->Flags.begin(), unit->Flags.end(), "c-format") != unit->Flags.end();
        EXPECT_EQ(marked, c.xgettext) << c.text;
    }
}

// The bilingual PO marks a unit whose original is a format c-format beside fuzzy, and writes the previous text's
// context, as xgettext and msgmerge --previous write them; msgfmt --check then takes the file and refuses it once a
// translation drops a conversion.
TEST(PoFile, the_bilingual_po_marks_formats_and_previous_contexts_as_gettext_does) {
    // Three lists under the same IDs: the old original, the new original, and the translation of
    // the old one. Only A changes between the originals, so A alone is to come out fuzzy with a
    // previous text, while B, C and D keep their translations unmarked.
    const strio::StrList base = {{"A", "%d files"}, {"B", "Open"}, {"C", "50% off"}, {"D", "%s saved"}};
    const strio::StrList next = {{"A", "%d files found"}, {"B", "Open"}, {"C", "50% off"}, {"D", "%s saved"}};
    const strio::StrList old = {{"A", "%d fichiers"}, {"B", "Ouvrir"}, {"C", "50% de remise"}, {"D", "%s enregistre"}};
    table::ComparisonTable rows;
    // The old original is merged first and the new one second, which gives the rows their old and
    // new texts.
    table::MergeStrings(rows, base);
    table::MergeStrings(rows, next);
    const strio::PackedStrList original(base);
    const strio::PackedStrList translation(old);
    const translation::CarriedTranslation carried = translation::CarryTranslation(rows, original, translation);
    std::string po;
    // The writer hands out its bytes through a callback; here they are gathered into one string
    // for the searches below. It gets the old original too, from which A's "%d files" is expected
    // as the previous text.
    translation::WriteBilingualPo(carried, original, exchange::BilingualHeader{"new.str", "fr"},
                                  [&po](std::string_view bytes) { po += bytes; });
    // One search covers the order of the lines as well: flags, previous context, previous text,
    // then the unit's own context and text. A #| line after msgctxt would be a syntax error to
    // gettext.
    EXPECT_NE(po.find("#, fuzzy, c-format\n#| msgctxt \"A\"\n#| msgid \"%d files\"\nmsgctxt \"A\"\n"
                      "msgid \"%d files found\"\n"),
              std::string::npos)
        << po;
    // D is unchanged, so its flag line names c-format without fuzzy.
    EXPECT_NE(po.find("#, c-format\nmsgctxt \"D\"\n"), std::string::npos) << po;
    EXPECT_NE(po.find("同一\nmsgctxt \"C\"\n"), std::string::npos) << po; // no flags: prose
    // What we write has to be readable by our own reader, whether gettext is there or not.
    const exchange::PoCatalogue read = exchange::ReadPo(po);
    ASSERT_FALSE(read.ErrorLine) << read.Error;
    if (!testtools::Have("msgfmt"))
        GTEST_SKIP() << "gettext (msgfmt) is not installed: scripts/install-deps installs it";
    const testtools::ScratchDir dir("po_bilingual");
    const std::string check = "msgfmt --check -o /dev/null ";
    // The file as written has to pass first; otherwise the refusal further down would prove
    // nothing about the dropped conversion.
    EXPECT_EQ(testtools::Run(check + testtools::Quote(dir.Write("ok.po", po)) + " 2> /dev/null"), 0) << po;
    std::string dropped = po;
    // 22 is the length in bytes of the text searched for, from msgstr to the closing quote, and
    // has to change with it. If the writer's output no longer held that text, find would give npos
    // and replace would throw. The new translation lacks the %s that D's original has.
    dropped.replace(dropped.find("msgstr \"%s enregistre\""), 22, "msgstr \"enregistré\"");
    // The parentheses run the command in a subshell whose stderr is joined to stdout, as the
    // message looked for is written to stderr.
    const std::string said =
        testtools::Output("(" + check + testtools::Quote(dir.Write("dropped.po", dropped)) + " 2>&1)");
    EXPECT_NE(said.find("in 'msgid' and 'msgstr' does not match"), std::string::npos) << said;
}

TEST(PoFile, a_file_in_another_charset_is_read_in_it) {
    // The Windows programs carry ICU's data trimmed to the code pages they need: there, such a file is refused
    // with the request to save it as UTF-8.
    UErrorCode status = U_ZERO_ERROR;
    // Opened only to ask whether ICU has the converter, and closed at once. The status has to
    // start as U_ZERO_ERROR: ICU's functions do nothing when handed a failed one.
    if (UConverter* converter = ucnv_open("EUC-JP", &status); U_SUCCESS(status))
        ucnv_close(converter);
    else
        GTEST_SKIP() << "ICU's data holds no EUC-JP converter here";
    // 0xA4 0xA2 is あ in EUC-JP but no valid UTF-8, so the text can only be read by way of the
    // charset that the header names.
    const std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=EUC-JP\\n\"\n\n"
                           "msgid \"\xA4\xA2\"\nmsgstr \"a\"\n";
    const exchange::PoCatalogue c = exchange::ReadPo(po);
    ASSERT_FALSE(c.ErrorLine) << c.Error;
    ASSERT_EQ(c.Units.size(), 2u);
    // The reader gives its texts in UTF-8, whatever charset the file is in.
    EXPECT_EQ(c.Units[1].Id, "あ");
    // The line is counted in the file: header on 1 and 2, a blank line, then the msgid on 4.
    EXPECT_EQ(c.Units[1].Line, 4);
}

// Shift_JIS and CP932 as gettext reads them: a second byte 0x5C is no backslash, the ASCII bytes are themselves
// (ICU's converter swaps 0x1A, 0x1C and 0x7F), and the six characters where the two differ are each its own.
TEST(PoFile, a_file_in_shift_jis_or_cp932_is_read_as_gettext_reads_it) {
    // The bytes are the same for all names and only the second character differs: 0x81 0x60 is
    // U+301C in Shift_JIS and U+FF5E in CP932. The names also show that case does not matter and
    // that SJIS and Windows-31J are taken as other names of the two.
    const struct {
        const char* charset;
        const char* text; // of 表〜\x1A
    } cases[] = {{"SHIFT_JIS", "表\u301C\x1A"},
                 {"Shift_JIS", "表\u301C\x1A"},
                 {"SJIS", "表\u301C\x1A"},
                 {"CP932", "表\uFF5E\x1A"},
                 {"Windows-31J", "表\uFF5E\x1A"}};
    for (const auto& c : cases) {
        // "Charset" has a capital here, unlike in the other tests: the parameter's name has to be
        // found in either case.
        const std::string header =
            std::string("msgid \"\"\nmsgstr \"Content-Type: text/plain; Charset=") + c.charset + "\\n\"\n\n";
        // 表 is 0x95 0x5C. Taken byte by byte, its 0x5C would begin an escape with the 0x81 after
        // it, so the bytes have to be decoded before or while the string's syntax is read.
        const exchange::PoCatalogue po = exchange::ReadPo(header + "msgid \"\x95\x5C\x81\x60\x1A\"\nmsgstr \"\"\n");
        ASSERT_FALSE(po.ErrorLine) << c.charset << ": " << po.Error;
        ASSERT_EQ(po.Units.size(), 2u) << c.charset;
        EXPECT_EQ(po.Units[1].Id, c.text) << c.charset;
        // The header's charset is rewritten to UTF-8, as the texts are now in it; a caller that
        // writes the units out again thus gets a header that fits them.
        EXPECT_EQ(po.Units[0].Strings[0], "Content-Type: text/plain; Charset=UTF-8\n") << c.charset;
        const exchange::PoCatalogue bad = exchange::ReadPo(header + "msgid \"a\"\nmsgstr \"\x81\x20\"\n");
        ASSERT_TRUE(bad.ErrorLine) << c.charset;
        EXPECT_EQ(*bad.ErrorLine, 4) << c.charset;
    }
}

TEST(PoFile, every_text_comes_back_from_the_writer_to_the_reader) {
    // Texts that a writer could get wrong: nothing at all, quotes and backslashes, control
    // characters, line breaks at the start, inside and at the end, and texts that look like PO
    // syntax themselves.
    const std::vector<std::string> texts = {"",
                                            "\"",
                                            "\\",
                                            "<b>&amp;</b>",
                                            "%d %s",
                                            "a\tb",
                                            "two\nlines\n",
                                            "\nlead",
                                            "end\n",
                                            "\x01\x1A\x7F",
                                            "\a\b\f\v\r",
                                            "日本語「引用」",
                                            "\\n is no line break",
                                            "#~ msgid \"x\"",
                                            "msgid \"y\""};
    std::string po;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        PoUnit u;
        // The context also carries the text, so each text is tried in msgctxt too. It keeps the
        // first unit, whose msgid is empty, from being the header: gettext takes an empty msgid
        // without context for that.
        u.Context = "ID" + std::to_string(i) + texts[i];
        u.Id = texts[i];
        // The list is paired with itself backwards, so msgid and msgstr mostly differ and a mix-up
        // would show: unit 0 has the empty msgid and gets the last text, msgid "y".
        u.Strings = {texts[texts.size() - 1 - i]};
        u.PreviousId = texts[i];
        u.Flags = {"fuzzy"};
        exchange::AppendPoUnit(po, u);
    }
    // No header is written, so there is no charset line: the Japanese text has to be read as UTF-8
    // without one.
    const exchange::PoCatalogue back = exchange::ReadPo(po);
    ASSERT_FALSE(back.ErrorLine) << back.Error << " at " << *back.ErrorLine;
    ASSERT_EQ(back.Units.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(back.Units[i].Context, "ID" + std::to_string(i) + texts[i]);
        EXPECT_EQ(back.Units[i].Id, texts[i]);
        EXPECT_EQ(back.Units[i].Strings, std::vector<std::string>{texts[texts.size() - 1 - i]});
        // PreviousId is optional, and a missing one is not equal to an empty string. For the first
        // text the writer therefore has to write an empty #| msgid instead of leaving it out.
        EXPECT_EQ(back.Units[i].PreviousId, texts[i]);
        EXPECT_TRUE(back.Units[i].Fuzzy());
    }
}

// What of a unit msgcat's reading and ours must agree on: its texts, its flags and its #~ mark.
std::string Texts(const PoUnit& u) {
    // A missing text is a dash and an empty one is [], so the two stay apart. A plain unit "Open"
    // with the translation "Ouvrir" gives ----[Open]-{Ouvrir}; with the context menu it is
    // ---[menu][Open]-{Ouvrir}. Line numbers and comments are left out: msgcat's output has lines
    // of its own.
    std::string t = u.Obsolete ? "#~" : "";
    for (const std::optional<std::string>* text : {&u.PreviousContext, &u.PreviousId, &u.PreviousIdPlural, &u.Context})
        t += *text ? "[" + **text + "]" : "-";
    t += "[" + u.Id + "]" + (u.IdPlural ? "[" + *u.IdPlural + "]" : "-");
    for (const std::string& text : u.Strings)
        t += "{" + text + "}";
    // Flags are added in the order read, so a change of order counts as a difference.
    for (const std::string& flag : u.Flags)
        t += "," + flag;
    return t;
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    // The search goes on behind the text put in, not inside it. For "\n" to "\r\n" this is what
    // ends the loop: in "a\nb" the match at 1 becomes two characters and the search resumes at 3,
    // past the new line break. `from` must not be empty.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Every fifth unit made obsolete and every fifth (another) given a previous text, as msgmerge leaves them.
std::string WithObsoleteAndPrevious(const std::string& po) {
    std::string out;
    std::size_t unit = 0;
    // Blocks are cut after each blank line, which they keep, so joining them gives the file back.
    // Line breaks within texts are written as escapes and cannot be taken for such a cut. The last
    // block may end without a blank line.
    for (std::size_t begin = 0; begin < po.size(); ++unit) {
        std::size_t end = po.find("\n\n", begin);
        end = end == std::string::npos ? po.size() : end + 2;
        std::string text = po.substr(begin, end - begin);
        begin = end;
        // Block 0 is the header and stays as it is; 1, 6, 11 and so on become obsolete, and 2, 7,
        // 12 and so on get a previous text.
        if (unit % 5 == 1) {
            std::string marked;
            for (std::size_t at = 0; at < text.size();) {
                // The start of the next line; this counts on each line ending in a line break.
                const std::size_t eol = text.find('\n', at) + 1;
                const std::string line = text.substr(at, eol - at);
                // Keyword lines and the strings that continue them get the mark, since gettext
                // refuses a unit that is only partly marked. Comments and the blank line stay.
                marked += (line[0] == '#' || line == "\n" ? "" : "#~ ") + line;
                at = eol;
            }
            text = marked;
        } else if (unit % 5 == 2) {
            // The previous text has to go behind the comments and right before the first keyword,
            // as a comment between #| and msgid is a syntax error.
            std::size_t at = text.find("\nmsg");
            at = at == std::string::npos ? 0 : at + 1;
            // A block without comments begins with its first keyword, which has no line break
            // before it: the search above would have found the second one, such as msgstr, and put
            // the #| lines inside the unit.
            if (text.compare(0, 3, "msg") == 0)
                at = 0;
            // A plural unit gets a previous plural too; the others get a previous text in two
            // strings, so that continued #| lines are tried as well.
            text.insert(at, text.find("\nmsgid_plural") != std::string::npos
                                ? "#| msgid \"then\"\n#| msgid_plural \"thens\"\n"
                                : "#| msgid \"then\"\n#| \" and now\"\n");
        }
        out += text;
    }
    return out;
}

// The system's Japanese catalogues, made into PO files by msgunfmt, and changed as editors and gettext's own tools
// change such files: where msgfmt --check takes a file, our reader reads the units that msgcat reads of it (from
// its UTF-8 output, written without wrapping: the plainest PO there is); where msgfmt refuses it, so do we.
TEST(PoFile, catalogues_and_their_changes_read_as_gettext_reads_them) {
    for (const char* tool : {"msgunfmt", "msgfmt", "msgcat", "msgconv"})
        if (!testtools::Have(tool))
            GTEST_SKIP() << "gettext (" << tool << ") is not installed: scripts/install-deps installs it";
    const std::filesystem::path folder = "/usr/share/locale/ja/LC_MESSAGES";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no Japanese catalogues in " << folder;
    // The scratch files below go here, and several are written again for each catalogue.
    const testtools::ScratchDir dir("po_catalogues");
    int checked = 0;
    int accepted = 0;
    std::map<std::string, int> converted; // charset: catalogues msgconv could write in it
    // `file` as gettext reads it and as we do; `name` tells the case.
    auto compare = [&](const std::string& name, const std::string& file, bool shiftJis) {
        // The asserts in this lambda leave only the lambda, so one failing case does not keep the
        // others from being compared.
        ++checked;
        const bool msgfmt =
            testtools::Run("msgfmt --check -o /dev/null " + testtools::Quote(file) + " 2> /dev/null") == 0;
        // Not const, as the units are put in another order below.
        exchange::PoCatalogue ours = exchange::ReadPo(testtools::ReadAll(file));
        // Only the refusal itself is compared here; the lines and messages are the matter of the
        // tables above.
        if (!msgfmt) {
            EXPECT_TRUE(ours.ErrorLine) << name << ": msgfmt refuses it, we read it";
            return;
        }
        ++accepted;
        ASSERT_FALSE(ours.ErrorLine) << name << ":" << *ours.ErrorLine << ": " << ours.Error;
        // msgcat's output is PO text, in which a backslash is written as two: that is why ¥ is
        // replaced by a pair, which the reader turns back into one.
        std::string plain = testtools::Output("msgcat --no-wrap -t UTF-8 " + testtools::Quote(file));
        // glibc's Shift_JIS reads 0x5C and 0x7E as ¥ and ‾ in a text that is not ASCII alone (and as \ and ~ in
        // one that is, and in the file's syntax); both are ASCII here, as in the code page.
        if (shiftJis)
            plain = Replaced(Replaced(plain, "¥", "\\\\"), "‾", "~");
        ASSERT_FALSE(plain.empty()) << name << ": msgcat writes nothing";
        // The same reader reads both files, but this one is unwrapped UTF-8, so a mistake with
        // charsets, line ends or wrapping shows as a difference between the two.
        exchange::PoCatalogue theirs = exchange::ReadPo(plain);
        ASSERT_FALSE(theirs.ErrorLine) << name << ": msgcat's output:" << *theirs.ErrorLine << ": " << theirs.Error;
        // msgcat writes the obsolete units last.
        for (exchange::PoCatalogue* read : {&ours, &theirs})
            std::stable_partition(read->Units.begin(), read->Units.end(), [](const PoUnit& u) { return !u.Obsolete; });
        // The partition is stable, so both lists keep their order among the live units and among
        // the obsolete ones, and can be compared index by index.
        ASSERT_EQ(ours.Units.size(), theirs.Units.size()) << name;
        for (std::size_t i = 0; i < ours.Units.size(); ++i)
            ASSERT_EQ(Texts(ours.Units[i]), Texts(theirs.Units[i])) << name << ", unit " << i;
    };
    // A catalogue in Latin letters, for ISO-8859-1 (the Japanese ones have no text in it).
    std::vector<std::pair<std::string, std::string>> catalogues = {
        {"latin", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                  "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
                  "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d fichier\"\n"
                  "msgstr[1] \"%d fichiers\"\n\nmsgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Ouvrir \\\"à côté\\\"\"\n\n"
                  "msgid \"naive\\n\"\nmsgstr \"naïf\\n\"\n"}};
    // A catalogue that is not installed or that msgunfmt cannot turn into PO is passed over.
    for (const char* name : {"grep", "findutils", "dpkg"}) {
        const std::string mo = (folder / (std::string(name) + ".mo")).string();
        const std::string po = dir.Path(std::string(name) + ".po");
        if (std::filesystem::exists(mo) &&
            testtools::Run("msgunfmt " + testtools::Quote(mo) + " -o " + testtools::Quote(po)) == 0)
            catalogues.emplace_back(name, testtools::ReadAll(po));
    }
    // The Latin one is there from the start, so a count of 1 means that no system catalogue was
    // found.
    ASSERT_GT(catalogues.size(), 1u) << "none of the catalogues chosen is installed";
    for (const auto& [name, po] : catalogues) {
        // as_is.po is also the source for msgcat and msgconv further down, so it has to be written
        // first and keep its contents for the whole round.
        compare(name, dir.Write("as_is.po", po), false);
        compare(name + " with comments at the end", dir.Write("end.po", po + "\n# end\n#~ \n#, fuzzy\n#. x\n"), false);
        compare(name + " with CR LF", dir.Write("crlf.po", Replaced(po, "\n", "\r\n")), false);
        compare(name + " with a BOM", dir.Write("bom.po", "\xEF\xBB\xBF" + po), false);
        // Previous texts and obsolete units are added by hand because the catalogues come from MO
        // files, which hold neither.
        compare(name + " with obsolete and previous units", dir.Write("old.po", WithObsoleteAndPrevious(po)), false);
        const std::string wrapped = dir.Path("wrapped.po");
        // At 30 columns long texts are split over many strings, which the reader has to join
        // again.
        testtools::Run("msgcat --width=30 -o " + testtools::Quote(wrapped) + " " +
                       testtools::Quote(dir.Path("as_is.po")));
        compare(name + " wrapped at 30 columns", wrapped, false);
        for (const char* charset : {"SHIFT_JIS", "CP932", "EUC-JP", "ISO-8859-1"}) {
            const std::string file = dir.Path(std::string("in_") + charset + ".po");
            // msgconv fails if a text cannot be written in the charset; such a pair is left out
            // and does not count in `converted`.
            if (testtools::Run(std::string("msgconv -t ") + charset + " -o " + testtools::Quote(file) + " " +
                               testtools::Quote(dir.Path("as_is.po")) + " 2> /dev/null") != 0)
                continue; // a character the charset lacks
            ++converted[charset];
            // Only SHIFT_JIS needs the ¥ and ‾ put right; CP932 goes without, though its bytes are
            // nearly the same.
            compare(name + " in " + charset, file, std::string(charset) == "SHIFT_JIS");
            // The marks are put in bytewise, after the conversion. They are plain ASCII, and no
            // character of these charsets has a line break as its second byte, so none is cut
            // apart.
            compare(name + " in " + charset + " with obsolete and previous units",
                    dir.Write("old_in.po", WithObsoleteAndPrevious(testtools::ReadAll(file))),
                    std::string(charset) == "SHIFT_JIS");
        }
    }
    // The real translations keep their originals' conversions: marked c-format as our writer marks them, msgfmt
    // --check takes them all (a text wrongly taken for a format would be refused).
    for (const auto& [name, po] : catalogues) {
        std::string marked;
        // Each unit is a copy, as a flag may be added to it. The whole catalogue goes through our
        // reader and writer on the way, so msgfmt judges the writer's output here as well.
        for (PoUnit unit : exchange::ReadPo(po).Units) {
            // The header is passed over, since its msgid is empty and its msgstr is no
            // translation.
            if (!unit.IsHeader() && exchange::IsCFormat(unit.Id))
                unit.Flags.emplace_back("c-format");
            exchange::AppendPoUnit(marked, unit);
        }
        const std::string file = dir.Write("marked.po", marked);
        EXPECT_EQ(testtools::Run("msgfmt --check -o /dev/null " + testtools::Quote(file)), 0) << name;
    }
    // Conversions that fail are skipped silently above, so this makes sure that each charset was
    // tried at least once. A charset without any entry counts as 0, as operator[] adds it.
    for (const char* charset : {"SHIFT_JIS", "CP932", "EUC-JP", "ISO-8859-1"})
        EXPECT_GT(converted[charset], 0) << "no catalogue in " << charset;
    // Together these two show that the comparison met both verdicts; with files of one kind alone,
    // half of it would have gone untested.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, checked); // the BOM
}

} // namespace
