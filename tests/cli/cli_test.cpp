#include "AnsiCodePage.h"
#include "uTarvStrIo.h"

#include <gtest/gtest.h>

#include <algorithm>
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

struct Result {
    int exit = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& p, std::string_view bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// STR text of entries given in UTF-8.
std::string Str(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string s;
    strio::AppendStrHeader(s, static_cast<long long>(entries.size()));
    for (const auto& [id, text] : entries)
        strio::AppendStrEntry(s, strio::ansi::FromUtf8(id), strio::ansi::FromUtf8(text));
    return s;
}

// File names are UTF-8 in the program. fs::path takes and gives narrow strings in the ANSI code page on Windows,
// so names go through these two.
fs::path Native(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string Utf8(const fs::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

std::string Sj(const std::string& utf8) {
    return strio::ansi::FromUtf8(utf8);
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("velbrook_cli_" + std::to_string(std::random_device()()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return Utf8(dir_ / Native(name)); }

    std::string File(const std::string& name, std::string_view bytes) const {
        WriteAll(dir_ / Native(name), bytes);
        return Path(name);
    }

    // Runs velbrook-cli in the scratch folder with `args`; standard output and error go to files.
    Result Run(const std::vector<std::string>& args) const {
        const fs::path out = dir_ / ".stdout";
        const fs::path err = dir_ / ".stderr";
        Result r;
        r.exit = Spawn(args, out, err);
        r.out = ReadAll(out);
        r.err = ReadAll(err);
        return r;
    }

#ifdef _WIN32
    // One argument as CommandLineToArgvW reads it back: quoted, backslashes doubled before a quotation mark.
    static std::wstring Quoted(const std::wstring& arg) {
        std::wstring q = L"\"";
        std::size_t backslashes = 0;
        for (wchar_t c : arg) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            q.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            q += c;
        }
        q.append(backslashes * 2, L'\\');
        return q + L"\"";
    }

    int Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) const {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE o = ::CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        HANDLE e = ::CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        int status = Spawn(args, o, e, DETACHED_PROCESS);
        ::CloseHandle(o);
        ::CloseHandle(e);
        return status;
    }

    // Runs velbrook-cli with the given (inheritable) handles as its standard output and error. DETACHED_PROCESS
    // keeps it from a console of its own, whose host would hold the handles on after it ends.
    int Spawn(const std::vector<std::string>& args, HANDLE o, HANDLE e, DWORD flags) const {
        std::wstring command = Quoted(fs::absolute(VELBROOK_CLI).wstring());
        for (const std::string& a : args)
            command += L" " + Quoted(Native(a).wstring());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = o;
        startup.hStdError = e;
        PROCESS_INFORMATION process{};
        DWORD status = 127;
        if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr, dir_.c_str(), &startup,
                             &process)) {
            ::WaitForSingleObject(process.hProcess, INFINITE);
            ::GetExitCodeProcess(process.hProcess, &status);
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
        }
        return static_cast<int>(status);
    }
#else
    int Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) const {
        pid_t pid = ::fork();
        if (pid == 0) {
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(o, STDOUT_FILENO);
            ::dup2(e, STDERR_FILENO);
            if (::chdir(dir_.c_str()) != 0)
                ::_exit(127);
            std::vector<char*> argv{const_cast<char*>(VELBROOK_CLI)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(VELBROOK_CLI, argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
#endif

    fs::path dir_;
};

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
        {"carry", "--translation", "a.str", "-o", "-", "--todo", "-", "a.str"},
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
    for (const char* word : {"check FILE", "merge FILE", "-o OUT", "--csv OUT", "--sort COLUMN", "exit 0", "exit 1",
                             "exit 2", "STRファイルではありません", "読込：R 追加：A 更新:U 同一：I", "書込：N",
                             "carry --translation OLD_TR", "--todo CSV", "書込：N 引継：K 未翻訳：M",
                             "識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致", "--suggest", "候補：S", "完全"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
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
    EXPECT_EQ(r.err, "読込：4 追加：4 更新:0 同一：0\n"
                     "読込：4 追加：1 更新:1 同一：2\n"
                     "書込：4 引継：1 未翻訳：3\n");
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
    EXPECT_EQ(r.out, Sj("識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致\r\n"
                        "chg,更新,\"Close, all\",Close,閉じる,,\r\n"
                        "new,追加,\"Save \"\"as\"\"\",,,,\r\n"
                        "bare,同一,Help,,,,\r\n"));
    EXPECT_EQ(r.err.substr(r.err.rfind("書込")), "書込：4 引継：1 未翻訳：3 候補：0\n");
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
    EXPECT_EQ(r.out, Sj("識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致\r\n"
                        "open,更新,ファイルを開く！,ファイルを開く,Open a file,Open a file,87%\r\n"
                        "new,追加,新しい,,,,\r\n"
                        "ok,追加,はい,,,Yes,完全\r\n"));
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
        {"empty.str", 0, "読込：4 追加：4 更新:0 同一：0\n書込：4 引継：0 未翻訳：4\n"},
    };
    for (const auto& c : cases) {
        Result r = Run({"carry", "--translation", c.translation, "old.str", "-o", "out.str", "--todo", "todo.csv"});
        EXPECT_EQ(r.exit, c.exit) << c.translation;
        EXPECT_EQ(r.err, c.err) << c.translation;
        EXPECT_EQ(ReadAll(dir_ / "out.str") == "former", c.exit != 0) << c.translation;
        EXPECT_EQ(fs::exists(dir_ / "todo.csv"), c.exit == 0) << c.translation;
    }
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

TEST_F(Cli, check_report_lists_findings_and_a_count) {
    // Matched as the merge matches: the whole ID, case ignored; k=1 and k=2 are two IDs.
    File("dup.str", Str({{"Key", "1"}, {"KEY", "2"}, {"k=1", "3"}, {"k=2", "4"}}));
    Result r = Run({"check", "--report", "dup.str"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "dup.str:4: ID「Key」が 2 回あります（4, 7 行目）\n"
                     "dup.str: 注意 1 件\n");
}

} // namespace
