#include "CliRun.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using namespace clitest;

const std::string kOld = Str({{"b", "2"}, {"a", "1"}});
const std::string kNew = Str({{"c", "3"}, {"A", "1"}, {"b", "two"}});

TEST_F(Cli, check_answers_with_its_exit_status_and_message) {
    File("good.str", kOld);
    File("notes.txt", "hello\r\n");
    fs::create_directory(dir_ / "folder");
    struct Case {
        std::string file;
        int exit;
        std::string err;
    };
    std::vector<Case> cases = {
        {"good.str", 0, ""},
        {"notes.txt", 1, "velbrook-cli: notes.txt: STRファイルではありません\n"},
        {"missing.str", 2, "velbrook-cli: missing.str: ファイルが見つかりません\n"},
        {"nowhere/x.str", 2, "velbrook-cli: nowhere/x.str: ファイル名の指定が間違っています\n"},
        {"folder", 2, "velbrook-cli: folder: ファイルへのアクセスが拒否されました\n"},
    };
#ifndef _WIN32                                              // named pipes and devices in the file system are Linux's
    ASSERT_EQ(::mkfifo(Path("pipe.str").c_str(), 0600), 0); // no writer: an open() would wait for ever
    cases.push_back({"pipe.str", 1, "velbrook-cli: pipe.str: STRファイルではありません\n"});
    cases.push_back({"/dev/zero", 1, "velbrook-cli: /dev/zero: STRファイルではありません\n"});
#endif
    for (const auto& c : cases) {
        Result r = Run({"check", c.file});
        EXPECT_EQ(r.exit, c.exit) << c.file;
        EXPECT_EQ(r.err, c.err) << c.file;
        EXPECT_EQ(r.out, "") << c.file;
    }
}

TEST_F(Cli, usage_errors_print_a_usage_line_and_exit_2) {
    File("a.str", kOld);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"check"},
        {"check", "a.str", "a.str"},
        {"check", "--bogus", "a.str"},
        {"merge"},
        {"merge", "-o", "out.str"},
        {"merge", "-x", "a.str"},
        {"merge", "a.str", "--sort"},
        {"merge", "--sort", "6", "a.str"},
        {"merge", "--sort", "ID", "a.str"},
        {"merge", "a.str", "--csv"},
        {"merge", "a.str", "--csv="},
        {"merge", "-oout.str", "a.str"},
        {"merge", "--todo", "t.csv", "a.str"},
        {"carry", "a.str"},
        {"carry", "--translation", "a.str"},
        {"carry", "--translation", "a.str", "--csv", "out.csv", "a.str"},
        {"carry", "--translation", "a.str", "-o", "-", "--todo", "-", "a.str", "b.str"},
        {"carry", "--translation", "a.str", "--original", "a.str"},
        {"carry", "--translation", "a.str", "--original", "a.str", "--original"},
        {"merge", "--csv-encoding", "latin1", "a.str"},
        {"review", "a.str"},
        {"review", "--original", "a.str"},
        {"review", "--original", "a.str", "--token", "(", "a.str"},
        {"fill", "--todo", "t.csv", "a.str"},
        {"fill", "-o", "out.str", "a.str"},
        {"fill", "--todo", "t.csv", "-o", "out.str", "--csv", "x.csv", "a.str"},
    };
    for (const auto& args : cases) {
        Result r = Run(args);
        std::string shown = ::testing::PrintToString(args);
        EXPECT_EQ(r.exit, 2) << shown;
        EXPECT_NE(r.err.find("usage: velbrook-cli"), std::string::npos) << shown;
        EXPECT_EQ(r.out, "") << shown;
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.str"));
}

TEST_F(Cli, help_explains_every_command_on_standard_output) {
    Result r = Run({"--help"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.err, "");
    for (const char* word : {"check FILE",
                             "merge FILE",
                             "-o OUT",
                             "--csv OUT",
                             "--sort COLUMN",
                             "exit 0",
                             "exit 1",
                             "exit 2",
                             "STRファイルではありません",
                             "読込：R 追加：A 更新:U 同一：I",
                             "書込：N",
                             "carry --translation OLD_TR",
                             "--todo CSV",
                             "書込：N 引継：K 未翻訳：M",
                             "識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致,訳文",
                             "--suggest",
                             "候補：S",
                             "完全",
                             "review --original ORIGINAL",
                             "--token REGEX",
                             "行,識別,種類,原文,訳文,内容",
                             "注意 N 件",
                             "fill --todo LIST -o OUT",
                             "--po PO",
                             "--xliff XLIFF",
                             "--language TAG",
                             "--use-fuzzy",
                             "書込：N 反映：K",
                             "--csv-encoding ENC",
                             "utf-8",
                             "sjis"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    // It ends with where the user's guide is.
    const std::size_t guide = r.out.rfind("The user's guide: ");
    ASSERT_NE(guide, std::string::npos);
    EXPECT_NE(r.out.find("guide.ja.html", guide), std::string::npos);
    EXPECT_EQ(r.out.find("\n\n", guide), std::string::npos);
}

// As the window program answers: its name and the version, on standard output.
TEST_F(Cli, version_names_the_program_and_its_version) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"merge", "a.str", "--version"}}) {
        Result r = Run(args);
        EXPECT_EQ(r.exit, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "velbrook-cli " VELBROOK_VERSION "\n");
    }
    EXPECT_EQ(Run({"--version", "--help"}).out.find("velbrook-cli: check and merge"), 0u);
}

TEST_F(Cli, merge_reports_each_file_and_saves_the_table_as_the_save_command_does) {
    File("old.str", kOld);
    File("new.str", kNew);
    Result r = Run({"merge", "old.str", "new.str", "-o", "out.str"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "読込：2 追加：2 更新:0 同一：0\n"
                     "読込：3 追加：1 更新:1 同一：1\n"
                     "書込：3\n");
    // Number order: a and b from the first file, c new in the second.
    EXPECT_EQ(ReadAll(dir_ / "out.str"), "TXT\r\nNumStrings 3\r\n"
                                         "StringInfo\r\n\tID     \"a\"\r\n\tValue  \"1\"\r\n"
                                         "StringInfo\r\n\tID     \"b\"\r\n\tValue  \"two\"\r\n"
                                         "StringInfo\r\n\tID     \"c\"\r\n\tValue  \"3\"\r\n");
    Result toStdout = Run({"merge", "old.str", "new.str", "-o", "-"});
    EXPECT_EQ(toStdout.exit, 0);
    EXPECT_EQ(toStdout.out, ReadAll(dir_ / "out.str"));
    EXPECT_EQ(toStdout.err, r.err);
}

TEST_F(Cli, entries_come_back_from_a_merge_and_save_unchanged_ids_with_equals_included) {
    const std::string in = Str({{"a=b", "x"}, {"c", "y=z"}, {"", ""}, {"q", "\"quoted\""}});
    File("in.str", in);
    Result r = Run({"merge", "in.str", "-o", "-"});
    EXPECT_EQ(r.exit, 0);
    strio::StrList before, after;
    strio::LoadStrText(in, before);
    strio::LoadStrText(r.out, after);
    std::sort(before.begin(), before.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
    std::sort(after.begin(), after.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
    EXPECT_EQ(after, before);
}

TEST_F(Cli, csv_holds_every_column_quoted_where_needed_in_the_code_page) {
    File("old.str", Str({{"k1", "plain"}, {"k2", "a,b"}, {"k3", "say \"hi\""}, {"k4", "x"}}));
    File("new.str", Str({{"k1", "plain"}, {"k2", "a,b,c"}, {"k3", "say \"hi\""}, {"k5", "新しい"}}));
    Result r = Run({"merge", "old.str", "new.str", "--csv", "-"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, Sj("#,状態,識別,現テキスト,前テキスト\r\n"
                        "1,同一,k1,plain,\r\n"
                        "2,更新,k2,\"a,b,c\",\"a,b\"\r\n"
                        "3,同一,k3,\"say \"\"hi\"\"\",\r\n"
                        "4,,k4,x,\r\n"
                        "5,追加,k5,新しい,\r\n"));
    Result toFile = Run({"merge", "old.str", "new.str", "--csv", "out.csv"});
    EXPECT_EQ(toFile.exit, 0);
    EXPECT_EQ(ReadAll(dir_ / "out.csv"), r.out);
}

// The IDs' order, as the CSV output shows it.
std::string IdOrder(const std::string& csv) {
    std::string ids;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::size_t a = line.find(',', line.find(',') + 1);
        ids += line.substr(a + 1, line.find(',', a + 1) - a - 1);
    }
    return ids;
}

TEST_F(Cli, each_sort_is_one_click_on_a_column_heading) {
    File("f.str", Str({{"b", "1"}, {"c", "3"}, {"a", "2"}}));
    struct {
        std::vector<std::string> sorts;
        std::string ids;
    } cases[] = {
        {{}, "abc"},
        {{"--sort", "text"}, "bac"},
        {{"--sort", "id", "--sort", "3"}, "cba"}, // the same column again: descending
        {{"--sort", "id", "--sort", "id", "--sort=id"}, "abc"},
        {{"--sort", "id", "--sort", "4", "--sort", "id"}, "abc"}, // A, B, A: ascending by A
        {{"--sort", "number", "--sort", "1"}, "cba"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"merge", "f.str", "--csv", "-"};
        args.insert(args.end(), c.sorts.begin(), c.sorts.end());
        Result r = Run(args);
        EXPECT_EQ(r.exit, 0);
        EXPECT_EQ(IdOrder(r.out), c.ids) << ::testing::PrintToString(c.sorts);
    }
}

// The second bytes of ヂ and テ lie among the lower-case letters; the sort compares them as they are.
TEST_F(Cli, sort_by_text_keeps_double_byte_characters_whole) {
    File("f.str", Str({{"a", "ア"}, {"b", "ヂ"}, {"c", "イ"}, {"d", "テ"}, {"e", "ェ"}}));
    Result r = Run({"merge", "f.str", "--csv", "-", "--sort", "text"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(IdOrder(r.out), "acebd");
    r = Run({"merge", "f.str", "--csv", "-", "--sort", "text", "--sort", "text"});
    EXPECT_EQ(IdOrder(r.out), "dbeca");
}

TEST_F(Cli, a_file_that_fails_stops_the_merge_and_nothing_is_written) {
    File("old.str", kOld);
    File("notes.txt", "just text\n");
    File("out.str", "former");
    struct Case {
        std::string file;
        std::string err;
    };
    std::vector<Case> cases = {
        {"notes.txt", "velbrook-cli: notes.txt: STRファイルではありません\n"},
        {"missing.str", "velbrook-cli: missing.str: ファイルが見つかりません\n"},
    };
#ifndef _WIN32 // a named pipe in the file system is Linux's
    ASSERT_EQ(::mkfifo(Path("pipe.str").c_str(), 0600), 0);
    cases.push_back({"pipe.str", "velbrook-cli: pipe.str: STRファイルではありません\n"});
#endif
    for (const auto& c : cases) {
        Result r = Run({"merge", "old.str", c.file, "-o", "out.str", "--csv", "out.csv"});
        EXPECT_EQ(r.exit, 2) << c.file;
        EXPECT_EQ(r.err, "読込：2 追加：2 更新:0 同一：0\n" + c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadAll(dir_ / "out.str"), "former");
        EXPECT_FALSE(fs::exists(dir_ / "out.csv"));
    }
}

TEST_F(Cli, an_output_that_cannot_be_written_exits_2_with_its_message) {
    File("old.str", kOld);
    Result r = Run({"merge", "old.str", "-o", "nowhere/out.str"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err, "読込：2 追加：2 更新:0 同一：0\n"
                     "velbrook-cli: nowhere/out.str: ファイル名の指定が間違っています\n");
}

// The old and the new original and the old translation: one entry of each kind, IDs in two letter cases.
const std::string kOldOriginal = Str({{"same", "Open"}, {"chg", "Close"}, {"gone", "Quit"}, {"bare", "Help"}});
const std::string kNewOriginal =
    Str({{"SAME", "Open"}, {"chg", "Close, all"}, {"new", "Save \"as\""}, {"bare", "Help"}});
const std::string kOldTranslation = Str({{"Same", "開く"}, {"CHG", "閉じる"}, {"gone", "終了"}, {"same", "二つ目"}});

TEST_F(Cli, carry_writes_the_translation_and_its_counts) {
    File("old.str", kOldOriginal);
    File("new.str", kNewOriginal);
    File("old_ja.str", kOldTranslation);
    Result r = Run({"carry", "--translation", "old_ja.str", "old.str", "new.str", "-o", "new_ja.str"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "");
    // The translation holds "same" twice and no "bare": two entries that do not fit its original.
    EXPECT_EQ(r.err, "読込：4 追加：4 更新:0 同一：0\n"
                     "読込：4 追加：1 更新:1 同一：2\n"
                     "翻訳の原文：old.str\n"
                     "書込：4 引継：1 未翻訳：3\n"
                     "翻訳と原文の ID が 2 件食い違っています — 原文の指定を確かめてください\n");
    // Number order (bare, chg, gone, same, new); the rows keep the first file's spelling of their IDs.
    EXPECT_EQ(ReadAll(dir_ / "new_ja.str"),
              Str({{"bare", "Help"}, {"chg", "Close, all"}, {"same", "開く"}, {"new", "Save \"as\""}}));

    Result toStdout = Run({"carry", "--translation", "old_ja.str", "old.str", "new.str", "-o", "-"});
    EXPECT_EQ(toStdout.exit, 0);
    EXPECT_EQ(toStdout.out, ReadAll(dir_ / "new_ja.str"));

    // The old translation may be replaced by the new one.
    Result inPlace = Run({"carry", "--translation", "old_ja.str", "old.str", "new.str", "-o", "old_ja.str"});
    EXPECT_EQ(inPlace.exit, 0);
    EXPECT_EQ(ReadAll(dir_ / "old_ja.str"), ReadAll(dir_ / "new_ja.str"));
}

TEST_F(Cli, carry_todo_lists_the_entries_to_translate_with_their_former_translation) {
    File("old.str", kOldOriginal);
    File("new.str", kNewOriginal);
    File("old_ja.str", kOldTranslation);
    Result r = Run({"carry", "--translation", "old_ja.str", "old.str", "new.str", "--todo", "-", "--sort", "state"});
    EXPECT_EQ(r.exit, 0);
    // State order: the row without a state is not listed, then 更新, 追加, and 同一 without a translation.
    EXPECT_EQ(r.out, Sj("識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致,訳文\r\n"
                        "chg,更新,\"Close, all\",Close,閉じる,,,\r\n"
                        "new,追加,\"Save \"\"as\"\"\",,,,,\r\n"
                        "bare,同一,Help,,,,,\r\n"));
    EXPECT_EQ(r.err.substr(r.err.rfind("書込")),
              "書込：4 引継：1 未翻訳：3 候補：0\n"
              "翻訳と原文の ID が 2 件食い違っています — 原文の指定を確かめてください\n");
    Result toFile =
        Run({"carry", "--translation", "old_ja.str", "old.str", "new.str", "--todo", "todo.csv", "--sort", "state"});
    EXPECT_EQ(ReadAll(dir_ / "todo.csv"), r.out);
}

// The same text under another ID (exact), a text with one character more (similar), a new one (none).
TEST_F(Cli, carry_suggest_writes_exact_suggestions_in_and_keeps_them_on_the_to_do_list) {
    File("old.str", Str({{"yes", "はい"}, {"open", "ファイルを開く"}}));
    File("new.str", Str({{"yes", "はい"}, {"open", "ファイルを開く！"}, {"ok", "はい"}, {"new", "新しい"}}));
    File("old_en.str", Str({{"yes", "Yes"}, {"open", "Open a file"}}));
    Result r = Run(
        {"carry", "--translation", "old_en.str", "old.str", "new.str", "--suggest", "-o", "new_en.str", "--todo", "-"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(ReadAll(dir_ / "new_en.str"),
              Str({{"open", "ファイルを開く！"}, {"yes", "Yes"}, {"new", "新しい"}, {"ok", "Yes"}}));
    EXPECT_EQ(r.out, Sj("識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致,訳文\r\n"
                        "open,更新,ファイルを開く！,ファイルを開く,Open a file,Open a file,87%,\r\n"
                        "new,追加,新しい,,,,,\r\n"
                        "ok,追加,はい,,,Yes,完全,\r\n"));
    EXPECT_EQ(r.err.substr(r.err.rfind("書込")), "書込：4 引継：1 未翻訳：3 候補：2\n");

    // Without --suggest the row keeps its text; without --todo and --suggest no suggestion is looked for.
    Result plain = Run({"carry", "--translation", "old_en.str", "old.str", "new.str", "-o", "-"});
    EXPECT_EQ(plain.out, Str({{"open", "ファイルを開く！"}, {"yes", "Yes"}, {"new", "新しい"}, {"ok", "はい"}}));
    EXPECT_EQ(plain.err.substr(plain.err.rfind("書込")), "書込：4 引継：1 未翻訳：3\n");
}

TEST_F(Cli, a_translation_that_fails_stops_carry_before_any_merge) {
    File("old.str", kOldOriginal);
    File("notes.txt", "just text\n");
    File("empty.str", "");
    File("out.str", "former");
    struct {
        std::string translation;
        int exit;
        std::string err;
    } cases[] = {
        {"notes.txt", 2, "velbrook-cli: notes.txt: STRファイルではありません\n"},
        {"missing.str", 2, "velbrook-cli: missing.str: ファイルが見つかりません\n"},
        // An empty file passes the format check: nothing to carry.
        {"empty.str", 0,
         "読込：4 追加：4 更新:0 同一：0\n書込：4 引継：0 未翻訳：4 候補：0\n"
         "翻訳と原文の ID が 4 件食い違っています — 原文の指定を確かめてください\n"},
    };
    for (const auto& c : cases) {
        Result r = Run({"carry", "--translation", c.translation, "--original", "old.str", "old.str", "-o", "out.str",
                        "--todo", "todo.csv"});
        EXPECT_EQ(r.exit, c.exit) << c.translation;
        EXPECT_EQ(r.err, c.err) << c.translation;
        EXPECT_EQ(ReadAll(dir_ / "out.str") == "former", c.exit != 0) << c.translation;
        EXPECT_EQ(fs::exists(dir_ / "todo.csv"), c.exit == 0) << c.translation;
    }
}

TEST_F(Cli, an_original_that_fails_stops_carry_before_any_merge) {
    File("old.str", kOldOriginal);
    File("old_ja.str", kOldTranslation);
    File("notes.txt", "just text\n");
    for (const std::string original : {"notes.txt", "missing.str"}) {
        Result r = Run({"carry", "--translation", "old_ja.str", "--original", original, "old.str", "-o", "out.str"});
        EXPECT_EQ(r.exit, 2) << original;
        EXPECT_EQ(r.err, "velbrook-cli: " + original + ": " +
                             (original == "notes.txt" ? "STRファイルではありません\n" : "ファイルが見つかりません\n"));
        EXPECT_FALSE(fs::exists(dir_ / "out.str"));
    }
}

TEST_F(Cli, carry_compares_with_the_translations_own_original) {
    File("v1.str", Str({{"IDS_X", "Open"}, {"IDS_Y", "Save"}}));
    File("v2.str", Str({{"IDS_X", "Open file"}, {"IDS_Y", "Save as"}}));
    File("v3.str", Str({{"IDS_X", "Open file"}, {"IDS_Y", "Save"}}));
    File("tr1.str", Str({{"IDS_X", "開く"}, {"IDS_Y", "保存"}}));
    File("tr2.str", Str({{"IDS_X", "ファイルを開く"}, {"IDS_Y", "名前を付けて保存"}}));
    struct {
        std::vector<std::string> args;
        std::string written, todo;
    } cases[] = {
        // The new version dropped twice: its original named, nothing stale is carried; the states say what changed
        // since the translation's original, not since the file merged before (the same version).
        {{"--translation", "tr1.str", "--original", "v1.str", "v1.str", "v2.str", "v2.str"},
         Str({{"IDS_X", "Open file"}, {"IDS_Y", "Save as"}}),
         "IDS_X,更新,Open file,Open,開く,,,\r\nIDS_Y,更新,Save as,Save,保存,,,\r\n"},
        // Without --original the file before the last: the translation of v2 keeps what v3 kept.
        {{"--translation", "tr2.str", "v1.str", "v2.str", "v3.str"},
         Str({{"IDS_X", "ファイルを開く"}, {"IDS_Y", "Save"}}),
         "IDS_Y,更新,Save,Save as,名前を付けて保存,,,\r\n"},
        // The translation of v1: what v3 changed back is carried again.
        {{"--translation", "tr1.str", "--original", "v1.str", "v1.str", "v2.str", "v3.str"},
         Str({{"IDS_X", "Open file"}, {"IDS_Y", "保存"}}),
         "IDS_X,更新,Open file,Open,開く,,,\r\n"},
        // A single FILE with its original.
        {{"--translation", "tr1.str", "--original", "v1.str", "v3.str"},
         Str({{"IDS_X", "Open file"}, {"IDS_Y", "保存"}}),
         "IDS_X,更新,Open file,Open,開く,,,\r\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"carry", "-o", "out.str", "--todo", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Run(args);
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.exit, 0) << shown << r.err;
        EXPECT_EQ(ReadAll(dir_ / "out.str"), c.written) << shown;
        EXPECT_EQ(r.out.substr(r.out.find("\r\n") + 2), Sj(c.todo)) << shown;
    }
}

TEST_F(Cli, carry_that_keeps_nothing_of_a_translation_of_the_same_ids_says_so) {
    const std::string samples = VELBROOK_SAMPLES;
    // The translation given as a FILE too: it becomes its own original, and none of its texts is the new one's.
    Result r = Run({"carry", "--translation", samples + "/old_en.str", samples + "/old_en.str", samples + "/new.str",
                    "-o", "out.str"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.err.substr(r.err.rfind("書込")),
              "書込：12 引継：0 未翻訳：12\n引継：0 — 翻訳とその原文の指定を確かめてください\n");
}

TEST_F(Cli, carry_on_the_samples_gives_the_counts_the_readme_shows) {
    const std::string samples = VELBROOK_SAMPLES;
    Result r = Run({"carry", "--translation", samples + "/old_en.str", samples + "/old.str", samples + "/new.str"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(r.err.rfind("書込")), "書込：12 引継：6 未翻訳：6\n");
}

// On Windows the names come from the UTF-16 command line and reach the files as UTF-16; messages are UTF-8.
TEST_F(Cli, names_outside_the_code_page_open_save_and_show_in_messages) {
    File("café.str", kOld);
    File("한국.str", kNew);
    Result r = Run({"merge", "café.str", "한국.str", "-o", "結合.str", "--csv", "ünï.csv"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir_ / fs::path(u8"結合.str")));
    strio::StrList merged;
    strio::LoadStrFile(Path("結合.str"), merged);
    EXPECT_EQ(merged.size(), 3u);
    EXPECT_TRUE(fs::exists(dir_ / fs::path(u8"ünï.csv")));
    r = Run({"check", "없음.str"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err, "velbrook-cli: 없음.str: ファイルが見つかりません\n");
}

// STR and CSV to standard output keep their CR LF as they stand (on Windows: no CR CR LF).
TEST_F(Cli, standard_output_carries_the_bytes_unchanged) {
    File("old.str", kOld);
    Result r = Run({"merge", "old.str", "-o", "-"});
    EXPECT_EQ(r.out, Str({{"a", "1"}, {"b", "2"}}));
    r = Run({"merge", "old.str", "--csv", "-"});
    EXPECT_EQ(r.out, Sj("#,状態,識別,現テキスト,前テキスト\r\n1,追加,a,1,\r\n2,追加,b,2,\r\n"));
}

#ifdef _WIN32
// Messages to a console go through WriteConsoleW: Japanese and any file name read right whatever the console's
// code page. (Wine gives a console only where there is a display; scripts/test-windows runs on one.)
TEST_F(Cli, messages_to_a_console_read_right) {
    ::FreeConsole();
    if (!::AllocConsole())
        GTEST_SKIP() << "no console can be opened here";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    DWORD mode = 0;
    if (!::GetConsoleMode(console, &mode) || !::GetConsoleScreenBufferInfo(console, &info)) {
        ::CloseHandle(console);
        ::FreeConsole();
        GTEST_SKIP() << "no console can be opened here";
    }
    ::SetConsoleOutputCP(1252); // a code page without Japanese or Hangul
    EXPECT_EQ(Spawn({"check", "없음.str"}, console, console, 0), 2);
    std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(console, line.data(), static_cast<DWORD>(line.size()),
                                  COORD{0, info.dwCursorPosition.Y}, &read);
    line.resize(line.find_last_not_of(L' ') + 1);
    EXPECT_EQ(line, L"velbrook-cli: 없음.str: ファイルが見つかりません");
    ::CloseHandle(console);
    ::FreeConsole();
}
#endif

#ifndef _WIN32
// Everything that can be read from `fd` until every writer has closed it.
std::string ReadToEnd(int fd) {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// The names of the process's own standard output, as an output of every kind, into a pipe and into a file that the
// shell opened for appending: the bytes go through the descriptor, the file keeps what it held.
TEST_F(Cli, an_output_named_after_standard_output_is_written_through_it) {
    File("old.str", kOld);
    const std::string str = Str({{"a", "1"}, {"b", "2"}});
    const std::string csv = Sj("#,状態,識別,現テキスト,前テキスト\r\n1,追加,a,1,\r\n2,追加,b,2,\r\n");
    const std::string todo =
        Sj("識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致,訳文\r\na,同一,1,,,,,\r\nb,同一,2,,,,,\r\n");
    File("empty.str", "");
    for (const std::string name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        const struct {
            std::vector<std::string> args;
            std::string bytes;
        } outputs[] = {
            {{"merge", "old.str", "-o", name}, str},
            {{"merge", "old.str", "--csv", name}, csv},
            {{"carry", "--translation", "empty.str", "--original", "old.str", "old.str", "-o", name}, str},
            {{"carry", "--translation", "empty.str", "--original", "old.str", "old.str", "--todo", name}, todo},
        };
        for (const auto& o : outputs) {
            const std::string shown = ::testing::PrintToString(o.args);
            int pipe[2];
            ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
            const pid_t cli = Start(o.args, pipe[1], dir_ / ".stderr");
            ::close(pipe[1]);
            EXPECT_EQ(ReadToEnd(pipe[0]), o.bytes) << shown;
            ::close(pipe[0]);
            EXPECT_EQ(Wait(cli), 0) << shown << ReadAll(dir_ / ".stderr");

            WriteAll(dir_ / "log.txt", "first line\n");
            const int log = ::open((dir_ / "log.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            ASSERT_GE(log, 0);
            EXPECT_EQ(Wait(Start(o.args, log, dir_ / ".stderr")), 0) << shown << ReadAll(dir_ / ".stderr");
            ::close(log);
            EXPECT_EQ(ReadAll(dir_ / "log.txt"), "first line\n" + o.bytes) << shown;
        }
    }
}

// A named pipe with a reader is written to, and stays the pipe it was; the command waits for the reader.
TEST_F(Cli, an_output_onto_a_named_pipe_is_written_in_place) {
    File("old.str", kOld);
    ASSERT_EQ(::mkfifo(Path("out.str").c_str(), 0600), 0);
    int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t cli = Start({"merge", "old.str", "-o", "out.str"}, devNull, dir_ / ".stderr");
    ::close(devNull);
    const int reader = ::open(Path("out.str").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(ReadToEnd(reader), Str({{"a", "1"}, {"b", "2"}}));
    ::close(reader);
    EXPECT_EQ(Wait(cli), 0);
    EXPECT_EQ(ReadAll(dir_ / ".stderr"), "読込：2 追加：2 更新:0 同一：0\n書込：2\n");
    struct stat st {};
    ASSERT_EQ(::stat(Path("out.str").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
#endif

TEST_F(Cli, check_report_lists_findings_and_a_count) {
    // Matched as the merge matches: the whole ID, case ignored; k=1 and k=2 are two IDs.
    File("dup.str", Str({{"Key", "1"}, {"KEY", "2"}, {"k=1", "3"}, {"k=2", "4"}}));
    Result r = Run({"check", "--report", "dup.str"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "dup.str:4: ID「Key」が 2 回あります（4, 7 行目）\n"
                     "dup.str: 注意 1 件\n");
}

// A named pipe or a device is never read: the report neither lists nor counts anything of it.
TEST_F(Cli, check_report_counts_nothing_of_a_file_it_does_not_read) {
    std::vector<std::string> files;
#ifndef _WIN32 // named pipes and devices in the file system are Linux's
    ASSERT_EQ(::mkfifo(Path("pipe.str").c_str(), 0600), 0);
    files = {"pipe.str", "/dev/zero"};
#endif
    for (const std::string& file : files) {
        Result r = Run({"check", "--report", file});
        EXPECT_EQ(r.exit, 1) << file;
        EXPECT_EQ(r.out, "") << file;
        EXPECT_EQ(r.err, "velbrook-cli: " + file + ": STRファイルではありません\n") << file;
    }
}

// An STR file that an editor saved as UTF-8 is named as such: at line 1 of the report, and on standard error from
// merge and carry, which read it as Shift_JIS all the same; with a byte order mark, under the refusal.
TEST_F(Cli, a_file_saved_as_utf8_is_named_as_such) {
    const std::string sentence = "UTF-8 で保存されたファイルのようです（Shift_JIS で保存し直してください）";
    const std::string utf8 = "TXT\r\nNumStrings 1\r\nStringInfo\r\n\tID     \"a\"\r\n\tValue  \"りんご\"\r\n";
    File("utf8.str", utf8);
    File("bom.str", "\xEF\xBB\xBF" + utf8);
    File("sjis.str", Str({{"a", "りんご"}}));
    File("ascii.str", kOld);

    Result r = Run({"check", "--report", "utf8.str"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "utf8.str:1: " + sentence + "\n");
    EXPECT_EQ(r.err, "");
    r = Run({"merge", "utf8.str", "-o", "-"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.err, "velbrook-cli: utf8.str: " + sentence + "\n読込：1 追加：1 更新:0 同一：0\n書込：1\n");
    EXPECT_EQ(r.out, utf8); // the bytes as they were read
    r = Run({"carry", "--translation", "utf8.str", "--original", "sjis.str", "sjis.str"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "velbrook-cli: utf8.str: " + sentence + "\n");

    const std::string refused =
        "velbrook-cli: bom.str: STRファイルではありません\nvelbrook-cli: bom.str: " + sentence + "\n";
    r = Run({"check", "--report", "bom.str"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "bom.str:1: " + sentence + "\n");
    EXPECT_EQ(r.err, refused);
    r = Run({"merge", "bom.str"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err, refused);

    // Shift_JIS with Japanese and plain ASCII are what they should be.
    for (const std::string& file : {std::string("sjis.str"), std::string("ascii.str")}) {
        r = Run({"check", "--report", file});
        EXPECT_EQ(r.out, file + ": 注意 0 件\n") << file;
        r = Run({"merge", file});
        EXPECT_EQ(r.err.find("UTF-8"), std::string::npos) << file;
    }
}

// The review names the line of each finding in the file it is about, as compilers do; the exit status tells
// whether there were any.
TEST_F(Cli, review_lists_findings_as_compilers_do_and_exits_by_them) {
    File("orig.str", Str({{"a", "%d 個"}, {"b", "はい"}, {"c", "ボタン表示マ"}, {"gone", "消えた"}}));
    File("tr.str", Str({{"a", "items"}, {"b", "はい"}, {"c", "Show button"}, {"new", "New"}}));
    File("good.str", Str({{"a", "%d items"}, {"b", "Yes"}, {"c", "Show button"}, {"gone", "Gone"}}));
    Result r = Run({"review", "--original", "orig.str", "tr.str"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "tr.str:4: a: 原文の %d が訳文にありません\n"
                     "tr.str:7: b: 未翻訳です（原文と同じ）\n"
                     "tr.str:13: new: 原文にない ID です\n"
                     "orig.str:13: gone: 翻訳にありません\n");
    EXPECT_EQ(r.err, "注意 4 件\n");

    r = Run({"review", "--original", "orig.str", "--csv", "findings.csv", "tr.str"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(ReadAll(dir_ / "findings.csv"), Sj("行,識別,種類,原文,訳文,内容\r\n"
                                                 "4,a,トークン,%d 個,items,原文の %d が訳文にありません\r\n"
                                                 "7,b,未翻訳,はい,はい,未翻訳です（原文と同じ）\r\n"
                                                 "13,new,原文なし,,New,原文にない ID です\r\n"
                                                 "13,gone,翻訳なし,消えた,,翻訳にありません\r\n"));
    r = Run({"review", "--original", "orig.str", "--csv", "-", "--csv-encoding", "utf-8", "tr.str"});
    EXPECT_EQ(r.out, "\xEF\xBB\xBF" + strio::ansi::ToUtf8(ReadAll(dir_ / "findings.csv")));

    r = Run({"review", "--original", "orig.str", "good.str"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "注意 0 件\n");

    File("codes.str", Str({{"a", "\\c[2]%d items"}}));
    File("codes_orig.str", Str({{"a", "\\c[1]%d 個"}}));
    r = Run({"review", "--original", "codes_orig.str", "--token", "\\\\c\\[\\d+\\]", "codes.str"});
    EXPECT_EQ(r.out, "codes.str:4: a: トークンが原文と違います（足りない：「\\c[1]」 余分：「\\c[2]」）\n");

    File("notes.txt", "just text\n");
    r = Run({"review", "--original", "notes.txt", "tr.str"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err, "velbrook-cli: notes.txt: STRファイルではありません\n");
}

// The translator's round trip: carry with its to-do list, the 訳文 column filled in a spreadsheet, fill.
TEST_F(Cli, fill_brings_the_filled_todo_list_back_and_leaves_every_other_entry_as_it_was) {
    // The rows of an ID are numbered in the order of their texts: kana, which every locale orders alike.
    File("old.str", Str({{"dup", "あける"}, {"DUP", "しめる"}, {"x", "戻る"}}));
    File("new.str", Str({{"dup", "あける"}, {"DUP", "しめておく"}, {"x", "戻る"}, {"y", "新規"}}));
    File("old_ja.str", Str({{"dup", "Open"}, {"DUP", "Close"}, {"x", "Back"}}));
    Result r =
        Run({"carry", "--translation", "old_ja.str", "old.str", "new.str", "-o", "new_ja.str", "--todo", "todo.csv"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::string carried = ReadAll(dir_ / "new_ja.str");
    // The spreadsheet saves UTF-8 without a byte order mark, LF, and quotes the comma.
    std::string todo = strio::ansi::ToUtf8(ReadAll(dir_ / "todo.csv"));
    ASSERT_EQ(todo, "識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致,訳文\r\n"
                    "DUP,更新,しめておく,しめる,Close,,,\r\n"
                    "y,追加,新規,,,,,\r\n");
    File("filled.csv", "識別,状態,現テキスト,前テキスト,前の翻訳,訳文\n"
                       "DUP,更新,しめておく,しめる,Close,\"Quit, now\"\n"
                       "y,追加,新規,,,\"New \"\"one\"\"\"\n");
    r = Run({"fill", "--todo", "filled.csv", "-o", "out.str", "new_ja.str"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.err, "書込：4 反映：2 反映済：0 未確定：0\n");
    std::string expected = carried;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{Sj("\"しめておく\""), "\"Quit, now\""},
                                   {Sj("\"新規\""), "\"New \"\"one\"\"\""}})
        expected.replace(expected.find(from), from.size(), to);
    EXPECT_EQ(ReadAll(dir_ / "out.str"), expected);

    // The same in Shift_JIS, written over the translation itself.
    File("filled_sj.csv", Sj(ReadAll(dir_ / "filled.csv")));
    r = Run({"fill", "--todo", "filled_sj.csv", "-o", "new_ja.str", "new_ja.str"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(ReadAll(dir_ / "new_ja.str"), expected);

    // The list brought back once more finds its texts in place: nothing changes.
    r = Run({"fill", "--todo", "filled.csv", "-o", "-", "out.str"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "書込：4 反映：0 反映済：2 未確定：0\n");

    // Revised at a later sitting: without the original, an entry that holds neither its 現テキスト nor its 訳文
    // cannot be told from one changed since, and is refused; through the original it is the entry's.
    File("changed.csv", "識別,現テキスト,訳文\n"
                        "DUP,しめておく,Close it\n");
    r = Run({"fill", "--todo", "changed.csv", "-o", "-", "out.str"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "velbrook-cli: changed.csv:2: どの項目の訳か決められません — --original "
                     "で原文を指定してください\n");
    r = Run({"fill", "--todo", "changed.csv", "--original", "new.str", "-o", "-", "out.str"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.err, "書込：4 反映：1 反映済：0 未確定：0\n");
    EXPECT_NE(r.out.find("\"Close it\""), std::string::npos);
}

TEST_F(Cli, fill_refusals_leave_out_as_it_was_and_name_the_csv_line) {
    File("tr.str", Str({{"a", "開く"}, {"b", "%d 個"}}));
    File("out.str", "former");
    const std::string header = "識別,現テキスト,訳文\r\n";
    struct {
        std::string csv;
        std::string err;
    } cases[] = {
        {"現テキスト,訳文\r\n開く,Open\r\n", "todo.csv:1: 「識別」の列がありません"},
        {header + "a,開く,Open\r\nz,閉じる,Close\r\n", "todo.csv:3: 識別「z」が翻訳にありません"},
        {header + "a,開く,\"Open\r\nnow\"\r\n", "todo.csv:2: 識別「a」の訳文に改行があります"},
        {"\xEF\xBB\xBF" + header + "a,開く,Open €\r\n",
         "todo.csv:2: 識別「a」の訳文に Shift_JIS にない文字「€」があります"},
        {header + "a,開く,\"Open\r\n", "todo.csv:2: 引用符が閉じていません"},
        // A CSV file is no STR file: 0x1A ends nothing, and a control character that an STR file cannot keep is
        // refused; lines ended by a CR alone are lines.
        {header + "b,%d 個,x\r\na,開く,\"New\x1A item\"\r\n",
         "todo.csv:3: 識別「a」の訳文に STR ファイルに書けない制御文字（U+001A）があります"},
        {"識別,現テキスト,訳文\ra,開く,Open\rz,閉じる,Close\r", "todo.csv:3: 識別「z」が翻訳にありません"},
    };
    for (const auto& c : cases) {
        File("todo.csv", c.csv.starts_with("\xEF") ? c.csv : Sj(c.csv));
        Result r = Run({"fill", "--todo", "todo.csv", "-o", "out.str", "tr.str"});
        EXPECT_EQ(r.exit, 2) << c.err;
        EXPECT_EQ(r.err, "velbrook-cli: " + c.err + "\n");
        EXPECT_EQ(ReadAll(dir_ / "out.str"), "former") << c.err;
    }
    // Findings of the texts filled in do not stop it.
    File("todo.csv", Sj(header + "b,%d 個,items\r\n"));
    Result r = Run({"fill", "--todo", "todo.csv", "-o", "out.str", "tr.str"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.err, "todo.csv:2: b: 原文の %d が訳文にありません\n書込：2 反映：1 反映済：0 未確定：0\n");
    EXPECT_EQ(ReadAll(dir_ / "out.str"), Str({{"a", "開く"}, {"b", "items"}}));
}

// Every CSV output can be UTF-8 with a byte order mark, for spreadsheets that do not read Shift_JIS unasked.
TEST_F(Cli, csv_outputs_are_utf8_with_a_byte_order_mark_on_request) {
    File("old.str", kOldOriginal);
    File("new.str", kNewOriginal);
    File("old_ja.str", kOldTranslation);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"merge", "old.str", "new.str", "--csv", "-"},
          std::vector<std::string>{"carry", "--translation", "old_ja.str", "old.str", "new.str", "--todo", "-"}}) {
        const Result sjis = Run(command);
        std::vector<std::string> utf8Command = command;
        utf8Command.insert(utf8Command.begin() + 1, {"--csv-encoding", "utf-8"});
        const Result utf8 = Run(utf8Command);
        EXPECT_EQ(utf8.exit, 0) << utf8.err;
        EXPECT_NE(sjis.out.find(Sj("状態")), std::string::npos);
        EXPECT_EQ(utf8.out, "\xEF\xBB\xBF" + strio::ansi::ToUtf8(sjis.out)) << command[0];
        utf8Command[2] = "sjis";
        EXPECT_EQ(Run(utf8Command).out, sjis.out) << command[0];
    }
}

} // namespace
