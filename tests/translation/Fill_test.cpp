#include "Fill.h"

#include "AnsiCodePage.h"
#include "CsvReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Sj(const std::string& utf8) {
    return strio::ansi::FromUtf8(utf8);
}

const std::string kBom = "\xEF\xBB\xBF";

// The texts of the new translation, UTF-8.
std::vector<std::string> Texts(const translation::FilledTranslation& filled) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < filled.TextOf.size(); ++i)
        texts.push_back(strio::ansi::ToUtf8(filled.Entry(i).Text));
    return texts;
}

TEST(CsvReader, reads_quoted_fields_doubled_quotes_and_both_line_ends) {
    exchange::CsvReader reader("a,\"b,1\",\"say \"\"hi\"\"\"\r\n"
                               "\r\n"
                               "\"two\r\nlines\",,x\n"
                               "last,\"\"");
    exchange::CsvRecord r;
    ASSERT_TRUE(reader.Next(r));
    EXPECT_EQ(r.Line, 1);
    EXPECT_EQ(r.Fields, (std::vector<std::string>{"a", "b,1", "say \"hi\""}));
    ASSERT_TRUE(reader.Next(r));
    EXPECT_EQ(r.Line, 3);
    EXPECT_EQ(r.Fields, (std::vector<std::string>{"two\r\nlines", "", "x"}));
    ASSERT_TRUE(reader.Next(r));
    EXPECT_EQ(r.Line, 5);
    EXPECT_EQ(r.Fields, (std::vector<std::string>{"last", ""}));
    EXPECT_FALSE(reader.Next(r));
    EXPECT_EQ(reader.Unclosed(), 0);

    exchange::CsvReader unclosed("a,b\nc,\"d\ne\n");
    ASSERT_TRUE(unclosed.Next(r));
    EXPECT_FALSE(unclosed.Next(r));
    EXPECT_EQ(unclosed.Unclosed(), 2);
}

TEST(CsvReader, the_encoding_is_found_as_spreadsheets_save) {
    using E = exchange::CsvFileEncoding;
    EXPECT_EQ(exchange::DetectCsvEncoding(kBom + "a,b"), E::Utf8);
    EXPECT_EQ(exchange::DetectCsvEncoding("識別,訳文\n"), E::Utf8); // valid UTF-8 with non-ASCII
    EXPECT_EQ(exchange::DetectCsvEncoding(Sj("識別,訳文\n")), E::ShiftJis);
    EXPECT_EQ(exchange::DetectCsvEncoding("a,b\n"), E::ShiftJis);                 // ASCII alone: either
    EXPECT_EQ(exchange::DetectCsvEncoding("\xC0\xAF,\xED\xA0\x80"), E::ShiftJis); // overlong, surrogate
}

// A to-do list's bytes through its reader and the one way back; `original` may be null.
translation::FilledTranslation FillCsv(const std::string& csv, const strio::StrList* original,
                                       const strio::StrList& translation) {
    return translation::FillTranslation(exchange::ReadReturnedCsv(csv), original, translation, false);
}

const strio::StrList kOriginal = {
    {"a", Sj("開く")}, {"b", Sj("閉じる")}, {"DUP", Sj("同じ")}, {"dup", Sj("同じ")}, {"c", Sj("終了")}};
const strio::StrList kTranslation = {
    {"a", "Open"}, {"b", Sj("閉じる")}, {"DUP", Sj("同じ")}, {"dup", Sj("同じ")}, {"c", Sj("終了")}};

// Records go with the entries of their ID and 現テキスト in turn, columns found by name, as the carry writes the CSV
// (Shift_JIS, CR LF) and as spreadsheets save it (UTF-8 with and without BOM, LF, columns moved).
TEST(Fill, filled_texts_land_on_their_entries_whatever_the_encoding) {
    const std::string header = "識別,状態,現テキスト,前テキスト,前の翻訳,訳文\r\n";
    const std::string body = "b,更新,閉じる,,,\"Close, \"\"all\"\"\"\r\n"
                             "dup,追加,同じ,,,\r\n"
                             "Dup,追加,同じ,,,Same 2\r\n"
                             "c,追加,終了,,,";
    const std::vector<std::string> expected = {"Open", "Close, \"all\"", "同じ", "Same 2", "終了"};
    for (const std::string& csv : {Sj(header + body), kBom + header + body, header + body}) {
        const translation::FilledTranslation filled = FillCsv(csv, &kOriginal, kTranslation);
        ASSERT_FALSE(filled.Refusal) << filled.Refusal->Message;
        EXPECT_EQ(Texts(filled), expected);
        EXPECT_EQ(filled.Filled, 2);
        EXPECT_EQ(translation::FillText(filled), "書込：5 反映：2 反映済：0 未確定：0");
    }
    // Columns in another order, one more, and none for 現テキスト: the entries of an ID in turn.
    const std::string moved = "訳文,メモ,識別\nFin,x,C\nOne,,dup\nTwo,,dup\n";
    const translation::FilledTranslation through = FillCsv(moved, &kOriginal, kTranslation);
    ASSERT_FALSE(through.Refusal) << through.Refusal->Message;
    EXPECT_EQ(Texts(through), (std::vector<std::string>{"Open", "閉じる", "One", "Two", "Fin"}));
    // Without the original, an ID of two entries cannot tell which record is whose.
    const translation::FilledTranslation alone = FillCsv(moved, nullptr, kTranslation);
    ASSERT_TRUE(alone.Refusal);
    EXPECT_EQ(alone.Refusal->Line, 3);
    EXPECT_EQ(alone.Refusal->Message, "どの項目の訳か決められません — --original で原文を指定してください");
}

// The entry a record was made for, through the original and without it: an ID that holds two texts, where the
// carried entry holds the same translation as the suggestion written into the listed one; the same two rows
// swapped; an ID of one entry revised at a second sitting.
TEST(Fill, each_record_lands_in_the_entry_it_was_made_for_or_is_refused) {
    struct Case {
        const char* name;
        strio::StrList original, translation;
        std::string csv;
        std::vector<std::string> through; // the texts through the original
        std::vector<std::string> alone;   // without it; empty: refused
    } cases[] = {
        {"a suggestion the carried entry holds too",
         {{"X", Sj("はい！")}, {"X", Sj("はい")}, {"Y", Sj("はい")}},
         {{"X", "Yes"}, {"X", "Yes"}, {"Y", "Yes"}},
         "識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致,訳文\nX,追加,はい,,,Yes,完全,\"Yes, sir\"\n",
         {"Yes", "Yes, sir", "Yes"},
         {}},
        {"rows of one ID swapped",
         {{"X", "A"}, {"X", "B"}},
         {{"X", "A"}, {"X", "B"}},
         "識別,現テキスト,訳文\nX,B,b\nX,A,a\n",
         {"a", "b"},
         {"a", "b"}},
        {"a revision at a second sitting",
         {{"X", "A"}},
         {{"X", "first"}},
         "識別,現テキスト,訳文\nX,A,second\n",
         {"second"},
         {}},
        {"one text listed of an ID that holds it twice, translated as the carried one",
         {{"X", "A"}, {"X", "A"}},
         {{"X", "a"}, {"X", "A"}},
         "識別,現テキスト,候補,一致,訳文\nX,A,a,完全,a\n",
         {"a", "a"},
         {}},
        {"one text listed of an ID that holds it twice",
         {{"X", "A"}, {"X", "A"}},
         {{"X", "carried"}, {"X", "A"}},
         "識別,現テキスト,訳文\nX,A,new\n",
         {"carried", "new"},
         {"carried", "new"}},
    };
    for (const Case& c : cases) {
        const translation::FilledTranslation through = FillCsv(c.csv, &c.original, c.translation);
        ASSERT_FALSE(through.Refusal) << c.name << ": " << through.Refusal->Message;
        EXPECT_EQ(Texts(through), c.through) << c.name;
        const translation::FilledTranslation alone = FillCsv(c.csv, nullptr, c.translation);
        if (c.alone.empty()) {
            ASSERT_TRUE(alone.Refusal) << c.name;
            EXPECT_NE(alone.Refusal->Message.find("--original で原文を指定してください"), std::string::npos);
        } else {
            ASSERT_FALSE(alone.Refusal) << c.name << ": " << alone.Refusal->Message;
            EXPECT_EQ(Texts(alone), c.alone) << c.name;
        }
    }
}

// Two entries of one ID and text listed beside a carried one that holds their suggestion: the first sitting fills
// one; the same list taken again finds it and leaves the other as it is.
TEST(Fill, listed_twins_beside_a_carried_one_keep_to_their_entries) {
    const strio::StrList original = {{"X", "A"}, {"X", "A"}, {"X", "A"}};
    const strio::StrList carried = {{"X", "a"}, {"X", "A"}, {"X", "A"}};
    const std::string csv = "識別,現テキスト,候補,一致,訳文\nX,A,a,完全,a\nX,A,a,完全,\n";
    const translation::FilledTranslation first = FillCsv(csv, &original, carried);
    ASSERT_FALSE(first.Refusal) << first.Refusal->Message;
    EXPECT_EQ(Texts(first), (std::vector<std::string>{"a", "a", "A"}));
    strio::StrList sitting;
    for (std::size_t i = 0; i < carried.size(); ++i)
        sitting.push_back({carried[i].Id, std::string(first.Entry(i).Text)});
    const translation::FilledTranslation again = FillCsv(csv, &original, sitting);
    ASSERT_FALSE(again.Refusal) << again.Refusal->Message;
    EXPECT_EQ(Texts(again), (std::vector<std::string>{"a", "a", "A"}));
    EXPECT_EQ(translation::FillText(again), "書込：3 反映：0 反映済：1 未確定：0");
    // Revised at the second sitting, the record cannot be told from the carried entry that holds its former text.
    const translation::FilledTranslation revised =
        FillCsv("識別,現テキスト,候補,一致,訳文\nX,A,a,完全,b\nX,A,a,完全,\n", &original, sitting);
    ASSERT_TRUE(revised.Refusal);
    EXPECT_EQ(revised.Refusal->Line, 2);
}

// Filled again, a list finds the entries it filled: nothing changes, the counts say so and no finding is repeated.
TEST(Fill, a_list_filled_again_changes_nothing_and_says_nothing_again) {
    const strio::StrList original = {{"n", Sj("%d 個")}, {"x", Sj("再試行")}, {"x", Sj("再試行")}};
    const strio::StrList carried = {{"n", Sj("%d 個")}, {"x", Sj("再試行")}, {"x", Sj("再試行")}};
    const std::string csv = "識別,状態,現テキスト,候補,一致,訳文\n"
                            "n,追加,%d 個,,,items\n"
                            "x,追加,再試行,,,Try again\n"
                            "x,追加,再試行,,,Once more\n";
    const translation::FilledTranslation first = FillCsv(csv, &original, carried);
    ASSERT_FALSE(first.Refusal);
    const std::vector<std::string> expected = {"items", "Try again", "Once more"};
    EXPECT_EQ(Texts(first), expected);
    EXPECT_EQ(first.Findings.size(), 1u);
    strio::StrList filled;
    for (std::size_t i = 0; i < carried.size(); ++i)
        filled.push_back({carried[i].Id, std::string(first.Entry(i).Text)});
    for (const strio::StrList* through : {&original, static_cast<const strio::StrList*>(nullptr)}) {
        const translation::FilledTranslation again = FillCsv(csv, through, filled);
        ASSERT_FALSE(again.Refusal) << again.Refusal->Message;
        EXPECT_EQ(Texts(again), expected);
        EXPECT_EQ(translation::FillText(again), "書込：3 反映：0 反映済：3 未確定：0");
        EXPECT_TRUE(again.Findings.empty());
    }
}

// A PO's fuzzy units and an XLIFF's "needs-..." targets are not final: they are counted, not passed over in
// silence, and taken with useFuzzy. A unit left as the carry wrote it is no unconfirmed translation.
TEST(Fill, texts_not_marked_final_are_counted_and_taken_only_when_asked) {
    const strio::StrList original = {{"a", Sj("開く")}, {"b", Sj("閉じる")}, {"c", Sj("終了")}};
    const strio::StrList carried = {{"a", Sj("開く")}, {"b", Sj("閉じる")}, {"c", Sj("終了")}};
    const std::string po = "msgctxt \"a\"\nmsgid \"開く\"\nmsgstr \"Open\"\n\n"
                           "#, fuzzy\nmsgctxt \"b\"\nmsgid \"閉じる\"\nmsgstr \"Close\"\n\n"
                           "#, fuzzy\nmsgctxt \"c\"\nmsgid \"終了\"\nmsgstr \"終了\"\n";
    const std::string xliff = "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\"><file original=\"n\" "
                              "source-language=\"ja\" datatype=\"plaintext\"><body>\n"
                              "<trans-unit id=\"1\" resname=\"a\"><source>開く</source><target "
                              "state=\"translated\">Open</target></trans-unit>\n"
                              "<trans-unit id=\"2\" resname=\"b\"><source>閉じる</source><target "
                              "state=\"needs-review-translation\">Close</target></trans-unit>\n"
                              "<trans-unit id=\"3\" resname=\"c\"><source>終了</source><target "
                              "state=\"needs-translation\">終了</target></trans-unit>\n"
                              "</body></file></xliff>\n";
    for (const exchange::ReturnedUnits& units : {exchange::ReadReturnedPo(po), exchange::ReadReturnedXliff(xliff)}) {
        ASSERT_FALSE(units.Refusal) << units.Refusal->Message;
        const translation::FilledTranslation filled = translation::FillTranslation(units, &original, carried, false);
        ASSERT_FALSE(filled.Refusal) << filled.Refusal->Message;
        EXPECT_EQ(Texts(filled), (std::vector<std::string>{"Open", "閉じる", "終了"}));
        EXPECT_EQ(translation::FillText(filled), "書込：3 反映：1 反映済：0 未確定：1");
        EXPECT_EQ(translation::UnconfirmedNote(filled),
                  "未確定の訳 1 件は取り込んでいません（--use-fuzzy で取り込めます）");
        const translation::FilledTranslation fuzzy = translation::FillTranslation(units, &original, carried, true);
        EXPECT_EQ(Texts(fuzzy), (std::vector<std::string>{"Open", "Close", "終了"}));
        EXPECT_EQ(fuzzy.Unconfirmed, 0);
        EXPECT_TRUE(translation::UnconfirmedNote(fuzzy).empty());
    }
}

TEST(Fill, filled_texts_get_the_token_and_space_findings_of_the_review) {
    const strio::StrList translation = {{"n", Sj("%d 個")}, {"m", Sj("はい")}};
    const translation::FilledTranslation filled =
        FillCsv("識別,現テキスト,訳文\nn,%d 個,items\nm,はい,Yes \n", &translation, translation);
    ASSERT_FALSE(filled.Refusal);
    ASSERT_EQ(filled.Findings.size(), 2u);
    EXPECT_EQ(filled.Findings[0].Line, 2);
    EXPECT_EQ(filled.Findings[0].Id, "n");
    EXPECT_EQ(filled.Findings[0].Message, "原文の %d が訳文にありません");
    EXPECT_EQ(filled.Findings[1].Line, 3);
    EXPECT_EQ(filled.Findings[1].Message, "末尾の空白が原文と違います");
}

TEST(Fill, a_csv_that_cannot_be_taken_is_refused_with_its_line) {
    struct Case {
        std::string csv;
        long long line;
        std::string message;
    } cases[] = {
        {"", 1, "「識別」の列がありません"},
        {"ID,現テキスト,訳文\na,開く,Ouvrir\n", 1, "「識別」の列がありません"},
        {"識別,現テキスト,翻訳\na,開く,Ouvrir\n", 1, "「訳文」の列がありません"},
        {"識別,現テキスト,訳文\na,開く,Ouvrir\nx,開く,Ouvrir\n", 3, "識別「x」のこのテキストの項目が原文にありません"},
        {"識別,現テキスト,訳文\na,開いた,Ouvrir\n", 2, "識別「a」のこのテキストの項目が原文にありません"},
        {"識別,現テキスト,訳文\nc,終了,\"Fin\nde partie\"\n", 2, "識別「c」の訳文に改行があります"},
        {"識別,現テキスト,訳文\na,開く,Ouvrir 😀\n", 2, "識別「a」の訳文に Shift_JIS にない文字「😀」があります"},
        {"識別,現テキスト,訳文\na,開く,Ouvrir\nb,閉じる,\"Fermer\n", 3, "引用符が閉じていません"},
        // Three records of two entries with the same text.
        {"識別,現テキスト,訳文\ndup,同じ,1\ndup,同じ,2\ndup,同じ,3\n", 4,
         "識別「dup」のこのテキストの項目は前の単位が取り込み済みです"},
    };
    for (const Case& c : cases) {
        const translation::FilledTranslation filled = FillCsv(c.csv, &kOriginal, kTranslation);
        ASSERT_TRUE(filled.Refusal) << c.csv;
        EXPECT_EQ(filled.Refusal->Line, c.line) << c.csv;
        EXPECT_EQ(filled.Refusal->Message, c.message) << c.csv;
        EXPECT_EQ(filled.Filled, 0) << c.csv;
    }
    // A record without a 訳文 and without an entry brings nothing back and is passed over.
    const translation::FilledTranslation skipped =
        FillCsv("識別,現テキスト,訳文\nx,Gone,\na,開く,Ouvrir\n", &kOriginal, kTranslation);
    ASSERT_FALSE(skipped.Refusal);
    EXPECT_EQ(skipped.Filled, 1);
}

} // namespace
