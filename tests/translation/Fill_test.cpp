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
    translation::CsvReader reader("a,\"b,1\",\"say \"\"hi\"\"\"\r\n"
                                  "\r\n"
                                  "\"two\r\nlines\",,x\n"
                                  "last,\"\"");
    translation::CsvRecord r;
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

    translation::CsvReader unclosed("a,b\nc,\"d\ne\n");
    ASSERT_TRUE(unclosed.Next(r));
    EXPECT_FALSE(unclosed.Next(r));
    EXPECT_EQ(unclosed.Unclosed(), 2);
}

TEST(CsvReader, the_encoding_is_found_as_spreadsheets_save) {
    using E = translation::CsvFileEncoding;
    EXPECT_EQ(translation::DetectCsvEncoding(kBom + "a,b"), E::Utf8);
    EXPECT_EQ(translation::DetectCsvEncoding("識別,訳文\n"), E::Utf8); // valid UTF-8 with non-ASCII
    EXPECT_EQ(translation::DetectCsvEncoding(Sj("識別,訳文\n")), E::ShiftJis);
    EXPECT_EQ(translation::DetectCsvEncoding("a,b\n"), E::ShiftJis);                 // ASCII alone: either
    EXPECT_EQ(translation::DetectCsvEncoding("\xC0\xAF,\xED\xA0\x80"), E::ShiftJis); // overlong, surrogate
}

const strio::StrList kTranslation = {
    {"a", "Open"}, {"b", Sj("閉じる")}, {"DUP", Sj("同じ")}, {"dup", Sj("同じ")}, {"c", Sj("終了")}};

// Records go with the entries of their ID whose text is still their 現テキスト, columns found by name, as the carry
// writes the CSV (Shift_JIS, CR LF) and as spreadsheets save it (UTF-8 with and without BOM, LF, columns moved).
TEST(Fill, filled_texts_land_on_their_entries_whatever_the_encoding) {
    const std::string header = "識別,状態,現テキスト,前テキスト,前の翻訳,訳文\r\n";
    const std::string body = "b,更新,閉じる,,,\"Close, \"\"all\"\"\"\r\n"
                             "dup,追加,同じ,,,\r\n"
                             "Dup,追加,同じ,,,Same 2\r\n"
                             "c,追加,終了,,,";
    const std::vector<std::string> expected = {"Open", "Close, \"all\"", "同じ", "Same 2", "終了"};
    for (const std::string& csv : {Sj(header + body), kBom + header + body, header + body}) {
        const translation::FilledTranslation filled = translation::FillTranslation(csv, kTranslation);
        ASSERT_FALSE(filled.Refusal) << filled.Refusal->Message;
        EXPECT_EQ(Texts(filled), expected);
        EXPECT_EQ(filled.Filled, 2);
        EXPECT_EQ(translation::FillText(filled), "書込：5 反映：2 反映済：0");
    }
    // Columns in another order, one more, and none for 現テキスト: the entries of an ID in turn.
    const translation::FilledTranslation moved =
        translation::FillTranslation("訳文,メモ,識別\nFin,x,C\nOne,,dup\nTwo,,dup\n", kTranslation);
    ASSERT_FALSE(moved.Refusal);
    EXPECT_EQ(Texts(moved), (std::vector<std::string>{"Open", "閉じる", "One", "Two", "Fin"}));
}

// An ID three times with one text: the first entry carried with the old translation, which is also the exact
// suggestion of the two listed after it. Filled again, the list finds the entries it filled, not the carried one
// that holds its suggestion: nothing changes and the counts say so.
TEST(Fill, a_list_filled_again_finds_the_entries_it_filled) {
    const strio::StrList carried = {{"x", "Retry"}, {"x", Sj("再試行")}, {"x", Sj("再試行")}};
    const std::string csv = "識別,状態,現テキスト,候補,一致,訳文\n"
                            "x,追加,再試行,Retry,完全,Try again\n"
                            "x,追加,再試行,Retry,完全,Once more\n";
    const translation::FilledTranslation first = translation::FillTranslation(csv, carried);
    ASSERT_FALSE(first.Refusal);
    const std::vector<std::string> expected = {"Retry", "Try again", "Once more"};
    EXPECT_EQ(Texts(first), expected);
    strio::StrList filled;
    for (std::size_t i = 0; i < carried.size(); ++i)
        filled.push_back({carried[i].Id, std::string(first.Entry(i).Text)});
    const translation::FilledTranslation again = translation::FillTranslation(csv, filled);
    ASSERT_FALSE(again.Refusal);
    EXPECT_EQ(Texts(again), expected);
    EXPECT_EQ(translation::FillText(again), "書込：3 反映：0 反映済：2");
}

TEST(Fill, filled_texts_get_the_token_and_space_findings_of_the_review) {
    const strio::StrList translation = {{"n", Sj("%d 個")}, {"m", Sj("はい")}};
    const translation::FilledTranslation filled =
        translation::FillTranslation("識別,現テキスト,訳文\nn,%d 個,items\nm,はい,Yes \n", translation);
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
        {"ID,現テキスト,訳文\na,Open,Ouvrir\n", 1, "「識別」の列がありません"},
        {"識別,現テキスト,翻訳\na,Open,Ouvrir\n", 1, "「訳文」の列がありません"},
        {"識別,現テキスト,訳文\na,Open,Ouvrir\nx,Open,Ouvrir\n", 3, "識別「x」が翻訳にありません"},
        {"識別,現テキスト,訳文\na,Opened,Ouvrir\n", 2, "識別「a」のテキストが現テキストと一致しません"},
        {"識別,現テキスト,訳文\nc,終了,\"Fin\nde partie\"\n", 2, "訳文に改行があります"},
        {"識別,現テキスト,訳文\na,Open,Ouvrir 😀\n", 2, "訳文に Shift_JIS にない文字「😀」があります"},
        {"識別,現テキスト,訳文\na,Open,Ouvrir\nb,閉じる,\"Fermer\n", 3, "引用符が閉じていません"},
        // Three records of two entries with the same text.
        {"識別,現テキスト,訳文\ndup,同じ,1\ndup,同じ,2\ndup,同じ,3\n", 4,
         "識別「dup」のテキストが現テキストと一致しません"},
    };
    for (const Case& c : cases) {
        const translation::FilledTranslation filled = translation::FillTranslation(c.csv, kTranslation);
        ASSERT_TRUE(filled.Refusal) << c.csv;
        EXPECT_EQ(filled.Refusal->Line, c.line) << c.csv;
        EXPECT_EQ(filled.Refusal->Message, c.message) << c.csv;
        EXPECT_EQ(filled.Filled, 0) << c.csv;
    }
    // A record without a 訳文 and without an entry brings nothing back and is passed over.
    const translation::FilledTranslation skipped =
        translation::FillTranslation("識別,現テキスト,訳文\nx,Gone,\na,Open,Ouvrir\n", kTranslation);
    ASSERT_FALSE(skipped.Refusal);
    EXPECT_EQ(skipped.Filled, 1);
}

} // namespace
