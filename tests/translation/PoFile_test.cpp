/*
 * Checks the PO reader and writer through a common cycle: text goes into ReadPo, which gives a
 * catalogue holding either units in file order or an error with its line, and AppendPoUnit turns
 * units back into text. The first tests fix by hand what is read, which line a unit or an error is
 * given, and how a declared charset is applied. The later ones close the loop, first with awkward
 * texts built in memory, then with the system's own catalogues compared through the gettext tools.
 * The tests share no state, and the checks that need an optional converter, tool or folder skip
 * themselves when it is absent.
 */
#include "PoFile.h"

#include "ToolRun.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using translation::PoUnit;

TEST(PoFile, reads_units_with_their_comments_flags_previous_texts_and_lines) {
    // Line ends are mixed on purpose: CRLF in the header, LF after it. Both must count as one line
    // each, or the line numbers expected below would shift.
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
    const translation::PoCatalogue c = translation::ReadPo(po);
    ASSERT_FALSE(c.ErrorLine) << c.Error;
    // The header and the obsolete unit count as units too: header, ID, the plural "one", GONE.
    ASSERT_EQ(c.Units.size(), 4u);

    EXPECT_TRUE(c.Units[0].IsHeader());
    EXPECT_EQ(c.Units[0].Line, 2);
    EXPECT_EQ(c.Units[0].TranslatorComments, std::vector<std::string>{"header comment"});

    const PoUnit& u = c.Units[1];
    EXPECT_EQ(u.Line, 13);
    EXPECT_EQ(u.Context, "ID");
    // Adjacent strings are joined whether they share a line or not: a\"b\\c\td, then e, then f\n
    // from the next line.
    EXPECT_EQ(u.Id, "a\"b\\c\tdef\n");
    // Octal and hexadecimal escapes are both decoded: \101 is 65, "A", and \x42 is 66, "B".
    EXPECT_EQ(u.Strings, std::vector<std::string>{"AB\n"});
    EXPECT_TRUE(u.Fuzzy());
    EXPECT_EQ(u.Flags, (std::vector<std::string>{"fuzzy", "c-format"}));
    EXPECT_EQ(u.PreviousContext, "OLD");
    // A previous text may also run over several lines, each with its own #| mark: "old " and
    // "text" become one string.
    EXPECT_EQ(u.PreviousId, "old text");
    EXPECT_EQ(u.TranslatorComments, std::vector<std::string>{"translator"});
    EXPECT_EQ(u.ExtractedComments, std::vector<std::string>{"state"});
    EXPECT_EQ(u.References, std::vector<std::string>{"file.c:1"});

    EXPECT_EQ(c.Units[2].Line, 17);
    EXPECT_EQ(c.Units[2].IdPlural, "many");
    EXPECT_EQ(c.Units[2].Strings, (std::vector<std::string>{"ein", "viele"}));
    // No msgctxt leaves the context unset, which PO keeps apart from an empty one.
    EXPECT_FALSE(c.Units[2].Context);

    EXPECT_TRUE(c.Units[3].Obsolete);
    EXPECT_EQ(c.Units[3].Context, "GONE");
    EXPECT_EQ(c.Units[3].Strings, std::vector<std::string>{"weg"});
    EXPECT_FALSE(c.Units[3].IsHeader());
}

TEST(PoFile, what_gettext_would_not_read_is_refused_with_its_line) {
    const struct {
        const char* name;
        // Holds raw bytes in one case (\x82\xA0) and a PO escape in another (\\xAA), so the UTF-8
        // check has to cover the text after its escapes are decoded as well.
        std::string po;
        long long line;
        // Only a part of the expected message, so its wording can change around it.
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
    for (const auto& c : cases) {
        const translation::PoCatalogue po = translation::ReadPo(c.po);
        // An ASSERT, since the next line dereferences the optional; a failure here also ends the
        // remaining cases.
        ASSERT_TRUE(po.ErrorLine) << c.name;
        EXPECT_EQ(*po.ErrorLine, c.line) << c.name;
        EXPECT_NE(po.Error.find(c.message), std::string::npos) << c.name << ": " << po.Error;
    }
}

TEST(PoFile, a_file_in_another_charset_is_read_in_it) {
    // The Windows programs carry ICU's data trimmed to the code pages they need: there, such a file is refused
    // with the request to save it as UTF-8.
    UErrorCode status = U_ZERO_ERROR;
    // U_SUCCESS also holds for ICU's warnings, so a converter opened with one is still closed. On
    // failure ucnv_open returns null and there is nothing to close.
    if (UConverter* converter = ucnv_open("EUC-JP", &status); U_SUCCESS(status))
        ucnv_close(converter);
    else
        GTEST_SKIP() << "ICU's data holds no EUC-JP converter here";
    // The bytes A4 A2 are あ in EUC-JP and are not valid UTF-8, so the expected text can only come
    // from following the header's charset.
    const std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=EUC-JP\\n\"\n\n"
                           "msgid \"\xA4\xA2\"\nmsgstr \"a\"\n";
    const translation::PoCatalogue c = translation::ReadPo(po);
    ASSERT_FALSE(c.ErrorLine) << c.Error;
    ASSERT_EQ(c.Units.size(), 2u);
    EXPECT_EQ(c.Units[1].Id, "あ");
    EXPECT_EQ(c.Units[1].Line, 4);
}

TEST(PoFile, every_text_comes_back_from_the_writer_to_the_reader) {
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
        // The context keeps unit 0 an ordinary message: its msgid is empty, and in PO an empty
        // msgid without a context marks the header. It also puts each text through a third field.
        u.Context = "ID" + std::to_string(i) + texts[i];
        u.Id = texts[i];
        // Taken from the other end of the list, so that msgid and msgstr differ and a swap would
        // show: unit 0 gets texts[14]. Only the middle one, unit 7, has the same text in both.
        u.Strings = {texts[texts.size() - 1 - i]};
        u.PreviousId = texts[i];
        u.Flags = {"fuzzy"};
        translation::AppendPoUnit(po, u);
    }
    const translation::PoCatalogue back = translation::ReadPo(po);
    // The message dereferences ErrorLine only when the assertion has failed, which is when it is
    // set.
    ASSERT_FALSE(back.ErrorLine) << back.Error << " at " << *back.ErrorLine;
    ASSERT_EQ(back.Units.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(back.Units[i].Context, "ID" + std::to_string(i) + texts[i]);
        EXPECT_EQ(back.Units[i].Id, texts[i]);
        EXPECT_EQ(back.Units[i].Strings, std::vector<std::string>{texts[texts.size() - 1 - i]});
        EXPECT_EQ(back.Units[i].PreviousId, texts[i]);
        EXPECT_TRUE(back.Units[i].Fuzzy());
    }
}

// The system's Japanese catalogues, turned into PO files by msgunfmt: what our reader reads of each, written out
// again, is what msgcat reads of the file itself, unit for unit (msgcat writes both the same way, so any text,
// flag or unit read otherwise shows as a difference).
TEST(PoFile, real_catalogues_read_as_msgcat_reads_them) {
    if (!testtools::Have("msgunfmt") || !testtools::Have("msgcat"))
        GTEST_SKIP() << "gettext (msgunfmt, msgcat) is not installed: scripts/install-deps installs it";
    const std::filesystem::path folder = "/usr/share/locale/ja/LC_MESSAGES";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no Japanese catalogues in " << folder;
    const testtools::ScratchDir dir("po_catalogues");
    int read = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().extension() != ".mo")
            continue;
        const std::string po = dir.Path(file.path().stem().string() + ".po");
        // A catalogue that msgunfmt itself cannot convert says nothing about the reader and is
        // passed over.
        if (testtools::Run("msgunfmt " + testtools::Quote(file.path().string()) + " -o " + testtools::Quote(po)) != 0)
            continue;
        const translation::PoCatalogue catalogue = translation::ReadPo(testtools::ReadAll(po));
        ASSERT_FALSE(catalogue.ErrorLine) << po << ":" << *catalogue.ErrorLine << ": " << catalogue.Error;
        std::string again;
        for (const PoUnit& unit : catalogue.Units)
            translation::AppendPoUnit(again, unit);
        const std::string ours = dir.Write("ours.po", again);
        // Both in UTF-8, which is what our reader gives of a file in another charset.
        const std::string msgcat = "msgcat --no-wrap -t UTF-8 ";
        // Compared inside EXPECT_TRUE, so a failure names the file without printing two whole
        // catalogues, and the loop goes on to the next one.
        EXPECT_TRUE(testtools::Output(msgcat + testtools::Quote(ours)) ==
                    testtools::Output(msgcat + testtools::Quote(po)))
            << file.path() << ": what we read differs from what msgcat reads";
        ++read;
    }
    // Without this the test would pass having compared nothing, if the folder held no .mo file or
    // none could be converted.
    EXPECT_GT(read, 0);
}

} // namespace
