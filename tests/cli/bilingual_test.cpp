// The carried translation as PO and XLIFF through velbrook-cli: carry writes them, a translation editor's edits
// are made on the files, fill brings them back; and gettext's and Translate Toolkit's tools read what we write.
#include "AnsiCodePage.h"
#include "PoFile.h"
#include "ToolRun.h"
#include "XliffSchema.h"
#include "uTarvStrIo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>; // ID and text, UTF-8

// Builds the bytes of an STR file in memory. The header holds the number of entries, so the list
// must be complete; IDs and texts are converted from UTF-8 to the code page.
std::string Str(const Entries& entries) {
    std::string s;
    strio::AppendStrHeader(s, static_cast<long long>(entries.size()));
    for (const auto& [id, text] : entries)
        strio::AppendStrEntry(s, strio::ansi::FromUtf8(id), strio::ansi::FromUtf8(text));
    return s;
}

// The inverse of Str. Entries stay in a vector in the list's order, so comparing two results also
// compares order and repeated IDs.
Entries Read(const std::string& file) {
    strio::StrList list;
    strio::LoadStrFile(file, list);
    Entries entries;
    for (const strio::StrEntry& e : list)
        entries.emplace_back(strio::ansi::ToUtf8(e.Id), strio::ansi::ToUtf8(e.Text));
    return entries;
}

std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// Holds what PO escapes (quotation mark, backslash, tab) and what XML escapes (< and &). The text
// already contains &amp;, which has to come back as those five characters and not as &.
const std::string kSpecial = "引用\"と\\と<b>&amp;%dと\tタブ";
const std::string kNew = "新しい\"<b>\" & \\ %d\t。";

// The translation's original, its translation, and the new original.
const Entries kV1 = {{"A", "はい"}, {"B", "いいえ"},   {"DUP", "しめる"}, {"DUP", "しめる"}, {"SPECIAL", kSpecial},
                     {"EMPTY", ""}, {"F", "保存する"}, {"TWO", "閉じる"}, {"TWO", "開く"}};
// Stands entry for entry beside kV1. Both DUP entries have the same original text, so their
// position alone tells Close 1 from Close 2, while the two TWO entries differ in their text.
const Entries kTr1 = {
    {"A", "Yes"},  {"B", "No"},   {"DUP", "Close 1"}, {"DUP", "Close 2"}, {"SPECIAL", "\"q\" \\ <b>&amp; %d\ttab"},
    {"EMPTY", ""}, {"F", "Save"}, {"TWO", "Close"},   {"TWO", "Open"}};
// Against kV1, B has a changed text, C is new, and G is new with the text of F, which gives it the
// exact suggestion Save; the other eight entries are unchanged.
const Entries kV2 = {{"A", "はい"},     {"B", "いいえ！"},     {"C", kNew},    {"DUP", "しめる"},
                     {"DUP", "しめる"}, {"SPECIAL", kSpecial}, {"EMPTY", ""},  {"F", "保存する"},
                     {"G", "保存する"}, {"TWO", "閉じる"},     {"TWO", "開く"}};

// A new fixture is made for each test, with the two originals and the translation written afresh.
// Carry makes tr2.str, tr2.po and tr2.xlf from them, and the tests then edit those or hand them to
// fill and to other tools.
class Bilingual : public ::testing::Test {
protected:
    void SetUp() override {
        v1_ = dir_.Write("v1.str", Str(kV1));
        tr1_ = dir_.Write("tr1.str", Str(kTr1));
        v2_ = dir_.Write("v2.str", Str(kV2));
    }

    // Runs velbrook-cli with both outputs sent to files, which the next run overwrites: Out() and
    // Err() tell of the latest run and have to be read before another one.
    int Cli(const std::string& args) const {
        return testtools::Run(std::string(VELBROOK_CLI) + " " + args + " > " + testtools::Quote(dir_.Path("out")) +
                              " 2> " + testtools::Quote(dir_.Path("err")));
    }
    std::string Err() const { return testtools::ReadAll(dir_.Path("err")); }
    std::string Out() const { return testtools::ReadAll(dir_.Path("out")); }

    // carry with --po and --xliff; the carried translation is tr2.str.
    void Carry(const std::string& more = "") {
        // With --original v1_ the states are reckoned from the translation's own original, and v2_
        // as the last FILE is the new one. ASSERT_EQ needs a function that returns void.
        ASSERT_EQ(Cli("carry --translation " + tr1_ + " --original " + v1_ + " " + v1_ + " " + v2_ + " -o " +
                      dir_.Path("tr2.str") + " --po " + dir_.Path("tr2.po") + " --xliff " + dir_.Path("tr2.xlf") +
                      " --language en " + more),
                  0)
            << Err();
        EXPECT_TRUE(testtools::IsStrictXliff(testtools::ReadAll(dir_.Path("tr2.xlf"))));
    }

    testtools::ScratchDir dir_{"bilingual"};
    std::string v1_, tr1_, v2_;
};

// The carried translation, with the states the bilingual files give its entries.
// In the table's order: the first file's IDs sorted, then those the new original added; the entries of one ID in
// the new original's order.
const Entries kTr2 = {{"A", "Yes"},
                      {"B", "いいえ！"},
                      {"DUP", "Close 1"},
                      {"DUP", "Close 2"},
                      {"EMPTY", ""},
                      {"F", "Save"},
                      {"SPECIAL", "\"q\" \\ <b>&amp; %d\ttab"},
                      {"TWO", "Close"},
                      {"TWO", "Open"},
                      {"C", kNew},
                      {"G", "保存する"}};

struct Edit {
    std::string from;
    std::string to;
};

struct RoundTrip {
    const char* name;
    const char* file; // tr2.po or tr2.xlf
    std::vector<Edit> edits;
    // The reversal splits at blank lines, which separate the units in PO, so it is for tr2.po.
    bool reverse = false; // the units written back in the reverse order
    bool useFuzzy = false;
    // Indices count from 0 in kTr2, so 9 is C and 10 is G.
    std::vector<std::pair<std::size_t, std::string>> expected; // the entries of kTr2 that change, and their texts
    // The end of standard error without its last LF. In po_edits five texts change, F, SPECIAL and
    // the first TWO are 反映済, and G stays fuzzy; the deleted DUP and EMPTY are in none of these
    // counts, so 5 + 3 + 1 + 2 makes the 11 written.
    const char* counts;
};

// The edits a translation editor makes, in each format: an untranslated unit filled, a fuzzy one made done and
// revised, a carried one revised, one of the duplicate units revised and the other deleted, a suggestion left
// fuzzy (taken only with --use-fuzzy). The texts hold what each format escapes.
const std::vector<RoundTrip> kRoundTrips = {
    {"po_edits",
     "tr2.po",
     {{"%d\\t。\"\nmsgstr \"\"", "%d\\t。\"\nmsgstr \"New \\\"<b>\\\" & \\\\ %d\\t.\""},
      {"#, fuzzy\n#| msgctxt \"B\"\n#| msgid \"いいえ\"\nmsgctxt \"B\"\nmsgid \"いいえ！\"\nmsgstr \"No\"",
       "#| msgctxt \"B\"\n#| msgid \"いいえ\"\nmsgctxt \"B\"\nmsgid \"いいえ！\"\nmsgstr \"No!\""},
      {"msgstr \"Yes\"", "msgstr \"Yes!\""},
      {"msgctxt \"DUP\"\nmsgid \"しめる\"\nmsgstr \"Close 1\"", "msgctxt \"DUP\"\nmsgid \"しめる\"\nmsgstr \"Shut\""},
      {"#. 状態：同一\nmsgctxt \"DUP ‹2›\"\nmsgid \"しめる\"\nmsgstr \"Close 2\"\n\n", ""},
      {"msgstr \"Open\"", "msgstr \"Open it\""}},
     false,
     false,
     {{0, "Yes!"}, {1, "No!"}, {9, "New \"<b>\" & \\ %d\t."}, {2, "Shut"}, {8, "Open it"}},
     "書込：11 反映：5 反映済：3 未確定：1\n未確定の訳 1 件は取り込んでいません（--use-fuzzy で取り込めます）"},
    {"po_in_another_order_with_fuzzy",
     "tr2.po",
     {{"msgstr \"Yes\"", "msgstr \"Yes!\""}},
     true,
     true,
     {{0, "Yes!"}, {1, "No"}, {10, "Save"}},
     "書込：11 反映：3 反映済：6 未確定：0"},
    {"xliff_edits",
     "tr2.xlf",
     {{"<target state=\"needs-translation\"></target>",
       "<target state=\"translated\">New \"&lt;b&gt;\" &amp; \\ %d\t.</target>"},
      {"<target state=\"needs-review-translation\">No</target>", "<target state=\"translated\">No!</target>"},
      {">Yes</target>", ">Yes!</target>"},
      {">Close 1</target>", ">Shut</target>"},
      {">Open</target>", ">Open it</target>"}},
     false,
     false,
     {{0, "Yes!"}, {1, "No!"}, {9, "New \"<b>\" & \\ %d\t."}, {2, "Shut"}, {8, "Open it"}},
     "書込：11 反映：5 反映済：4 未確定：1\n未確定の訳 1 件は取り込んでいません（--use-fuzzy で取り込めます）"},
    {"xliff_with_fuzzy", "tr2.xlf", {}, false, true, {{1, "No"}, {10, "Save"}}, "書込：11 反映：2 反映済：7 未確定：0"},
};

TEST_F(Bilingual, carry_writes_every_entry_and_fill_takes_back_what_the_editor_did) {
    Carry();
    EXPECT_EQ(Read(dir_.Path("tr2.str")), kTr2);
    // Exit status 1 means there are findings, as B, C and G still hold the original's text. They
    // must be read before the next run replaces the output.
    ASSERT_EQ(Cli("review --original " + v2_ + " " + dir_.Path("tr2.str")), 1);
    const std::set<std::string> findingsBefore = Lines(Out());
    // A finding after the fill, named as it would be in the carried translation.
    auto before = [&](std::string finding) {
        // Works because a finding begins with the path of the translation it is about.
        finding.replace(0, dir_.Path("tr3.str").size(), dir_.Path("tr2.str"));
        return finding;
    };
    // Each case edits a copy of the same export and fills the same tr2.str, so no case sees
    // another's edits.
    const std::string po = testtools::ReadAll(dir_.Path("tr2.po"));
    const std::string xliff = testtools::ReadAll(dir_.Path("tr2.xlf"));
    for (const RoundTrip& c : kRoundTrips) {
        std::string edited = std::string(c.file) == "tr2.po" ? po : xliff;
        for (const Edit& e : c.edits) {
            // An edit whose text is missing stops the test, since going on would check a file
            // without that edit. Later edits search the text as the earlier ones left it.
            const std::size_t at = edited.find(e.from);
            ASSERT_NE(at, std::string::npos) << c.name << ": " << e.from;
            edited.replace(at, e.from.size(), e.to);
        }
        if (c.reverse) { // the header first, then the units from the last
            std::vector<std::string> units;
            for (std::size_t pos = 0; pos < edited.size();) {
                // find gives npos when no blank line follows; the cap at size - 2 then makes end
                // the size itself. For 100 bytes, min(npos, 98) + 2 is 100, while npos + 2 would
                // wrap round to 1 and the loop would not end.
                const std::size_t end = std::min(edited.find("\n\n", pos), edited.size() - 2) + 2;
                units.push_back(edited.substr(pos, end - pos));
                pos = end;
            }
            std::reverse(units.begin() + 1, units.end());
            edited.clear();
            for (const std::string& u : units)
                edited += u;
        }
        const std::string file = dir_.Write(std::string("edited_") + c.file, edited);
        if (std::string(c.file) == "tr2.po" && testtools::Have("msgfmt")) { // the editor's file is one gettext takes
            EXPECT_EQ(testtools::Run("msgfmt --check -o /dev/null " + testtools::Quote(file)), 0) << c.name;
        }
        if (std::string(c.file) == "tr2.xlf") {
            EXPECT_TRUE(testtools::IsStrictXliff(edited)) << c.name;
        }
        const std::string out = dir_.Path("tr3.str");
        ASSERT_EQ(Cli("fill --todo " + file + " --original " + v2_ + (c.useFuzzy ? " --use-fuzzy" : "") + " -o " + out +
                      " " + dir_.Path("tr2.str")),
                  0)
            << c.name << ": " << Err();
        EXPECT_TRUE(Err().ends_with(std::string(c.counts) + "\n")) << c.name << ": " << Err();
        // Starting from kTr2 makes each entry the case does not list a check that fill left it
        // alone.
        Entries expected = kTr2;
        for (const auto& [entry, text] : c.expected)
            expected[entry].second = text;
        EXPECT_EQ(Read(out), expected) << c.name;
        // Nothing new to review: every finding after the fill was there before it.
        Cli("review --original " + v2_ + " " + out);
        // A finding that disappears is fine, as the edits translate entries; one that was not
        // there before fails. The review's exit status is left unchecked, since findings may
        // remain or not.
        for (const std::string& finding : Lines(Out()))
            EXPECT_TRUE(findingsBefore.count(before(finding))) << c.name << ": new finding " << finding;
    }
}

TEST_F(Bilingual, units_tell_their_state_the_text_they_replaced_and_duplicates_apart) {
    Carry();
    const exchange::PoCatalogue po = exchange::ReadPo(testtools::ReadAll(dir_.Path("tr2.po")));
    ASSERT_FALSE(po.ErrorLine) << po.Error;
    // One more than the entries, as the PO header is unit 0; the unit numbers below are therefore
    // one higher than the indices into kTr2.
    ASSERT_EQ(po.Units.size(), kTr2.size() + 1);
    EXPECT_NE(po.Units[0].Strings[0].find("Language: en\n"), std::string::npos);
    EXPECT_NE(po.Units[0].Strings[0].find("charset=UTF-8"), std::string::npos);
    const struct {
        std::size_t unit;
        // PO allows a pair of msgctxt and msgid once. The two DUP units share their msgid, so the
        // second becomes DUP ‹2›; the two TWO units differ in msgid and both keep the plain ID.
        const char* context;
        // What a unit offers can differ from tr2.str: B holds the former translation No and G the
        // suggestion Save, both fuzzy, while their STR entries hold the new original's text.
        const char* msgstr;
        bool fuzzy;
        const char* previous;
        const char* comment;
    } expected[] = {
        {1, "A", "Yes", false, nullptr, "状態：同一"},       {2, "B", "No", true, "いいえ", "状態：更新"},
        {3, "DUP", "Close 1", false, nullptr, "状態：同一"}, {4, "DUP ‹2›", "Close 2", false, nullptr, "状態：同一"},
        {8, "TWO", "Close", false, nullptr, "状態：同一"},   {9, "TWO", "Open", false, nullptr, "状態：同一"},
        {10, "C", "", false, nullptr, "状態：追加"},         {11, "G", "Save", true, nullptr, "候補の一致：完全"},
    };
    for (const auto& e : expected) {
        const exchange::PoUnit& u = po.Units[e.unit];
        EXPECT_EQ(u.Context, e.context);
        EXPECT_EQ(u.Strings, std::vector<std::string>{e.msgstr}) << e.context;
        EXPECT_EQ(u.Fuzzy(), e.fuzzy) << e.context;
        EXPECT_EQ(u.PreviousId, e.previous ? std::optional<std::string>(e.previous) : std::nullopt) << e.context;
        EXPECT_NE(std::find(u.ExtractedComments.begin(), u.ExtractedComments.end(), e.comment),
                  u.ExtractedComments.end())
            << e.context;
    }
    const std::string xliff = testtools::ReadAll(dir_.Path("tr2.xlf"));
    EXPECT_NE(xliff.find("<file original=\"v2.str\" source-language=\"ja\" target-language=\"en\""), std::string::npos);
    EXPECT_NE(xliff.find("<context context-type=\"x-occurrence\">2</context>"), std::string::npos);
    EXPECT_NE(xliff.find("<alt-trans alttranstype=\"previous-version\">\n          <source>いいえ</source>\n"
                         "          <target>No</target>"),
              std::string::npos);
    EXPECT_NE(xliff.find("<alt-trans match-quality=\"100\" origin=\"velbrook\">"), std::string::npos);
}

// A new original whose name is no UTF-8 (Shift_JIS bytes, as a Japanese zip unpacks it) is named in both files
// as the window shows it, in UTF-8: XML tools and gettext read no other.
TEST_F(Bilingual, the_files_name_the_new_original_in_utf8_whatever_its_bytes) {
    // 0x90 0x56 is 新 in Shift_JIS; the full stop is no hex digit and so ends the escape. v2_ has
    // to change before Carry uses it.
    v2_ = dir_.Write("\x90\x56.str", Str(kV2));
    Carry();
    EXPECT_NE(testtools::ReadAll(dir_.Path("tr2.xlf")).find("<file original=\"新.str\""), std::string::npos);
    EXPECT_NE(testtools::ReadAll(dir_.Path("tr2.po")).find("\"Project-Id-Version: 新.str\\n\""), std::string::npos);
}

TEST_F(Bilingual, fill_refuses_a_file_that_does_not_fit_and_writes_nothing) {
    Carry();
    const std::string po = testtools::ReadAll(dir_.Path("tr2.po"));
    const std::string out = dir_.Path("tr3.str");
    // The emoji case cuts out msgstr "Yes", which is 12 characters long, and puts the same with an
    // emoji in its place. The file for another version fails at B, whose msgid is the text of
    // v2.str and not of v1.str.
    const struct {
        const char* name;
        std::string file;
        std::string args;
        const char* message;
    } cases[] = {
        {"made for another version", dir_.Path("tr2.po"), "--original " + v1_, "tr2.po:22: 識別「B」"},
        {"no original", dir_.Path("tr2.po"), "", "--original"},
        {"a character Shift_JIS lacks",
         dir_.Write("emoji.po", po.substr(0, po.find("msgstr \"Yes\"")) + "msgstr \"Yes 😀\"" +
                                    po.substr(po.find("msgstr \"Yes\"") + 12)),
         "--original " + v2_, "識別「A」の訳文に Shift_JIS にない文字「😀」"},
        {"a unit twice", dir_.Write("twice.po", po + "msgctxt \"A\"\nmsgid \"はい\"\nmsgstr \"Yes\"\n"),
         "--original " + v2_, "msgctxt「A」"},
        {"broken XML", dir_.Write("broken.xlf", "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\">\n<file>\n</xliff>"),
         "--original " + v2_, "broken.xlf:4: XML"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cli("fill --todo " + c.file + " " + c.args + " -o " + out + " " + dir_.Path("tr2.str")), 2) << c.name;
        EXPECT_NE(Err().find(c.message), std::string::npos) << c.name << ": " << Err();
        // Holds because nothing before has written tr3.str; the fill that succeeds has to come
        // after this loop.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
    }
    // Obsolete units and the header are passed over.
    dir_.Write("obsolete.po", po + "#~ msgctxt \"GONE\"\n#~ msgid \"消えた\"\n#~ msgstr \"Gone\"\n");
    EXPECT_EQ(Cli("fill --todo " + dir_.Path("obsolete.po") + " --original " + v2_ + " -o " + out + " " +
                  dir_.Path("tr2.str")),
              0)
        << Err();
    // Seven texts are in place already; B and G are fuzzy and wait as 未確定, and the blank C and
    // EMPTY are not counted: 7 + 2 + 2 is 11.
    EXPECT_NE(Err().find("書込：11 反映：0 反映済：7 未確定：2"), std::string::npos) << Err();
}

TEST_F(Bilingual, a_text_that_is_no_shift_jis_refuses_the_export_with_its_line) {
    // 0x81 0x20 starts a double-byte character that is none.
    std::string v2 = Str(kV2);
    // 新しい is three double-byte characters, so six bytes replace six and the rest of the file stays
    // put.
    v2.replace(v2.find(strio::ansi::FromUtf8("新しい")), 6, "\x81\x20\x81\x20xy");
    v2_ = dir_.Write("v2.str", v2);
    EXPECT_EQ(Cli("carry --translation " + tr1_ + " --original " + v1_ + " " + v1_ + " " + v2_ + " -o " +
                  dir_.Path("tr2.str") + " --po " + dir_.Path("tr2.po")),
              2);
    EXPECT_NE(Err().find("v2.str:10: 識別「C」"), std::string::npos) << Err();
    // A text that cannot be exported holds back tr2.str as well, not just the PO file.
    EXPECT_FALSE(std::filesystem::exists(dir_.Path("tr2.str")));
    EXPECT_FALSE(std::filesystem::exists(dir_.Path("tr2.po")));
}

// gettext's tools accept what we write and read the same units from it; Translate Toolkit's xliff2po makes of
// our XLIFF what our PO says: source, translation and fuzzy, unit for unit.
TEST_F(Bilingual, gettext_and_translate_toolkit_read_what_we_write) {
    if (!testtools::Have("msgfmt") || !testtools::Have("msgcat") || !testtools::Have("xliff2po"))
        GTEST_SKIP() << "gettext or translate-toolkit is not installed: scripts/install-deps installs them";
    Carry("--suggest");
    const std::string po = dir_.Path("tr2.po");
    EXPECT_EQ(testtools::Run("msgfmt --check -o /dev/null " + testtools::Quote(po) + " 2> " +
                             testtools::Quote(dir_.Path("msgfmt.err"))),
              0);
    // msgfmt can warn and still exit 0, so its standard error has to be empty too.
    EXPECT_EQ(testtools::ReadAll(dir_.Path("msgfmt.err")), "");

    const exchange::PoCatalogue ours = exchange::ReadPo(testtools::ReadAll(po));
    const exchange::PoCatalogue msgcat = exchange::ReadPo(testtools::Output("msgcat " + testtools::Quote(po)));
    ASSERT_EQ(msgcat.Units.size(), ours.Units.size());
    for (std::size_t i = 0; i < ours.Units.size(); ++i) {
        EXPECT_EQ(msgcat.Units[i].Context, ours.Units[i].Context);
        EXPECT_EQ(msgcat.Units[i].Id, ours.Units[i].Id);
        EXPECT_EQ(msgcat.Units[i].Strings, ours.Units[i].Strings);
        EXPECT_EQ(msgcat.Units[i].Fuzzy(), ours.Units[i].Fuzzy());
        EXPECT_EQ(msgcat.Units[i].PreviousId, ours.Units[i].PreviousId);
    }

    const std::string converted = dir_.Path("xliff2po.po");
    ASSERT_EQ(testtools::Run("xliff2po " + testtools::Quote(dir_.Path("tr2.xlf")) + " " + testtools::Quote(converted) +
                             " > /dev/null 2>&1"),
              0);
    const exchange::PoCatalogue toolkit = exchange::ReadPo(testtools::ReadAll(converted));
    ASSERT_FALSE(toolkit.ErrorLine) << toolkit.Error;
    ASSERT_EQ(toolkit.Units.size(), ours.Units.size());
    // Starts at 1 because unit 0 is the header, which xliff2po writes in its own way. Context and
    // previous msgid are left out of this comparison.
    for (std::size_t i = 1; i < ours.Units.size(); ++i) {
        EXPECT_EQ(toolkit.Units[i].Id, ours.Units[i].Id) << i;
        EXPECT_EQ(toolkit.Units[i].Strings, ours.Units[i].Strings) << i;
        EXPECT_EQ(toolkit.Units[i].Fuzzy(), ours.Units[i].Fuzzy()) << i;
    }
}

} // namespace
