/*
 * Checks how .str text is read, format-checked, loaded and saved, first on byte strings in memory
 * and then on real files. The in-memory tests are tables of input and expected result. The file
 * tests run in a fresh temporary folder, where they save, load and then count what the folder
 * holds, so that a leftover temporary file shows up. Failures are matched by error code and exact
 * message, and platform-bound cases sit in separate Windows and POSIX sections. The last part
 * demands that checking and loading in one pass, in one part or two, gives the same result as the
 * separate calls.
 */
#include "EInOutError.h"
#include "TextReader.h"
#include "uTarvStrIo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace strio;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(std::string_view bytes) {
    TextReader r(bytes);
    std::vector<std::string> out;
    std::string line;
    // The end is tested before each read, so empty input gives no line at all, and "a\n" gives one
    // line without an empty second one.
    while (!r.Eof()) {
        r.ReadLine(line);
        out.push_back(line);
    }
    return out;
}

using L = std::vector<std::string>;

// File names are UTF-8 in the program. fs::path takes and gives narrow strings in the ANSI code page on Windows,
// so names go through these two.
fs::path Native(const std::string& utf8) {
    // Going through char8_t makes fs::path take the bytes as UTF-8; a plain std::string would be
    // read in the ANSI code page on Windows.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string Utf8(const fs::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// The table fixes what ends a line, what is dropped and what ends the input. For "a\x1Ab\x1Ac\nd"
// the first 0x1A cuts the line to "a", passing over the rest stops at the second one, and since
// that now stands at the start of a read, the input ends and "d" is not seen.
TEST(TextReader, line_rules) {
    struct {
        std::string in;
        L lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\rc\r", {"abc"}},   // a lone CR is dropped
        {"a\r\r\nb", {"a", "b"}}, // CR CR LF: the first CR dropped, CR LF ends the line
        {"a\x1A"
         "b\nc",
         {"a", "c"}}, // 0x1A cuts the line; the rest of it is passed over
        {"a\x1A"
         "b\r\nc",
         {"a", "c"}},
        {"a\n\x1A"
         "b\nc",
         {"a"}}, // 0x1A at the start of a line ends the input
        {"a\x1A"
         "b\x1A"
         "c\nd",
         {"a"}}, // passing over stops before a further 0x1A, which ends the input
        {"a\x1A", {"a"}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(c.in), c.lines) << "input: " << c.in;
}

TEST(TextReader, reading_past_the_end_gives_an_empty_line) {
    TextReader r(std::string_view("x"));
    std::string line;
    r.ReadLine(line);
    EXPECT_TRUE(r.Eof());
    // The buffer still holds "x" from the read before, so an empty result shows that reading past
    // the end clears it rather than leaving it alone.
    r.ReadLine(line);
    EXPECT_EQ(line, "");
}

TEST(TextReader, long_lines_across_buffer_refills) {
    fs::path p = fs::temp_directory_path() / "velbrook_long_line.txt";
    std::string big(1'000'000, 'x');
    {
        std::ofstream f(p, std::ios::binary);
        // The second line carries a CR with no LF after it. It must vanish without ending the
        // line, which is why big + "y" is expected as one line below.
        f << big << "\r\n"
          << big << "\r"
          << "y\n";
    }
    {
        // The argument's type picks the source: a std::string is the name of a file to open, while
        // a std::string_view, as in the tests above, is the text itself.
        TextReader r(p.string());
        std::string line;
        r.ReadLine(line);
        EXPECT_EQ(line, big);
        r.ReadLine(line);
        EXPECT_EQ(line, big + "y");
        EXPECT_TRUE(r.Eof());
    } // closed first: Windows removes no open file
    fs::remove(p);
}

// The check goes line by line and asks only for a known beginning, in upper or lower case, or a
// blank line. "Identifier" passes through ID and "Values" through Value, whereas StringInfo must
// be the whole line, so "StringInfo2" fails. Order and counts play no part: NumStrings 99 passes
// with a single entry.
TEST(IsStrText, format_check) {
    struct {
        std::string in;
        bool ok;
    } cases[] = {
        {"", true},
        {"\r\n  \r\n", true},
        {"TXT\r\nNumStrings 0\r\n", true},
        {"txt\nnumstrings 99\n  stringinfo\n id x\n value y\n", true},
        {"Identifier\nValues\nTXTfoo\n", true},
        {"StringInfo2\n", false},
        {"TXT\nhello\n", false},
        {"\xEF\xBB\xBFTXT\n", false}, // a UTF-8 byte-order mark
        {"\xFF\xFET\0X\0T\0", false}, // UTF-16
        {"TXT\rhello\r", true},       // CR alone: one line that begins with TXT
        {"TXT\x1A"
         "garbage\nID x",
         true},
        {"TXT\x1A"
         "garbage\nmore garbage",
         false},
        {"ID\tX\nValue\tY\n", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsStrText(c.in), c.ok) << "input: " << c.in;
}

StrList Load(std::string_view bytes) {
    StrList list;
    LoadStrText(bytes, list);
    return list;
}

// The reader is stricter than the format check: keywords must match in case, ID and Value need a
// space after them, and an entry counts only when its three lines follow one another directly. In
// "two StringInfo in a row" the second one stands where the ID line is due, so that entry is given
// up, its ID and Value lines belong to nothing, and only "c" is loaded.
TEST(LoadStrText, reader_rules) {
    struct {
        const char* name;
        std::string in;
        StrList out;
    } cases[] = {
        {"written layout",
         "TXT\r\nNumStrings 1\r\nStringInfo\r\n\tID     \"IDS_X\"\r\n\tValue  \"He said \"\"hi\"\"\"\r\n",
         {{"IDS_X", "He said \"hi\""}}},
        {"loose layout",
         "txt\nNumStrings 99\n  StringInfo\n   ID IDS_X\nValue   \"He said \"\"hi\"\"\"",
         {{"IDS_X", "He said \"hi\""}}},
        {"keywords in another case",
         "stringinfo\nID a\nValue b\nStringInfo\nid a\nValue b\nStringInfo\nID a\nvalue b\n",
         {}},
        {"TAB after the keyword", "StringInfo\nID\ta\nValue b\nStringInfo\nID a\nValue\tb\n", {}},
        {"keyword alone", "StringInfo\nID\nValue b\nStringInfo\nID a\nValue\n", {}},
        {"blank line inside an entry", "StringInfo\n\nID a\nValue b\n", {}},
        {"two StringInfo in a row", "StringInfo\nStringInfo\nID a\nValue b\nStringInfo\nID c\nValue d\n", {{"c", "d"}}},
        {"ends after StringInfo", "StringInfo\n", {}},
        {"ends after ID", "StringInfo\nID a", {}},
        {"cut inside a quoted text", "StringInfo\nID a\nValue \"abc", {{"a", "\"abc"}}},
        {"outer spaces", "StringInfo\nID   a b  \nValue  \"  c  \"  \n", {{"a b", "  c  "}}},
        {"text after the closing mark", "StringInfo\nID a\nValue \"a\" b\n", {{"a", "a"}}},
        {"duplicates in file order",
         "StringInfo\nID a\nValue 1\nStringInfo\nID a\nValue 2\n",
         {{"a", "1"}, {"a", "2"}}},
        {"empty ID and text", "StringInfo\nID \"\"\nValue \"\"\n", {{"", ""}}},
        {"ID and text with =", "StringInfo\nID a=b\nValue c=d=e\n", {{"a=b", "c=d=e"}}},
        {"CR alone", "StringInfo\rID a\rValue b\r", {}},
        {"0x1A ends the input",
         "StringInfo\nID a\nValue b\n\x1A"
         "StringInfo\nID c\nValue d\n",
         {{"a", "b"}}},
        {"0x1A inside a line",
         "StringInfo\nID a\x1A"
         "zz\nValue b\n",
         {{"a", "b"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Load(c.in), c.out) << c.name;
}

// Runs f and demands an EInOutError with this code and this text. An exception of another type is
// not caught here and fails the test through the framework.
void ExpectIoError(const std::function<void()>& f, int code, const std::string& message) {
    try {
        f();
        // Reached only when f returns normally. ADD_FAILURE records the failure without throwing,
        // so the test carries on afterwards.
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), code);
        EXPECT_EQ(std::string(e.what()), message);
    }
}

// Gives each test a new folder of its own. The using-aliases further down name this same class, so
// that tests are grouped under different suite names while sharing one fixture.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        dir = fs::temp_directory_path() / ("velbrook_test_" + std::to_string(random()));
        // create_directory returns false for a folder that already exists, so a clash of random
        // names stops the test instead of mixing its files with foreign ones, which would upset
        // FileCount.
        ASSERT_TRUE(fs::create_directory(dir));
    }
    void TearDown() override {
        // The error_code overloads keep clean-up from throwing. The owner's permissions are added
        // first, because entries cannot be removed from a folder the owner may not write to.
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string Path(const std::string& name) const { return Utf8(dir / Native(name)); }
    // Binary mode keeps CR LF as stored, which the byte-for-byte comparisons need on Windows. A
    // file that cannot be opened reads as an empty string, not as an error.
    static std::string Read(const std::string& path) {
        std::ifstream f(Native(path), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Replaces any former content. The stream closes on return, so the bytes are in the file
    // before the code being tested opens it.
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream f(Native(path), std::ios::binary);
        f << bytes;
    }
    // Counts the folder's direct entries, subfolders included. After a save, a count above the
    // number of targets means that a temporary file was left behind.
    size_t FileCount() const { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }
    fs::path dir;
};

using SaveStrFileTest = TempDir;

TEST_F(SaveStrFileTest, worked_example_byte_for_byte) {
    SaveStrFile(Path("x.str"), {{"IDS_X", "He said \"hi\""}});
    // ID is followed by five spaces and Value by two, so both quoted texts begin in the same
    // column. The marks around hi are doubled inside the outer pair.
    EXPECT_EQ(Read(Path("x.str")), "TXT\r\nNumStrings 1\r\nStringInfo\r\n\tID     \"IDS_X\"\r\n"
                                   "\tValue  \"He said \"\"hi\"\"\"\r\n");
    EXPECT_TRUE(IsStrFile(Path("x.str")));
}

TEST_F(SaveStrFileTest, empty_list_writes_the_header_alone) {
    SaveStrFile(Path("e.str"), {});
    EXPECT_EQ(Read(Path("e.str")), "TXT\r\nNumStrings 0\r\n");
    EXPECT_TRUE(IsStrFile(Path("e.str")));
    StrList list;
    LoadStrFile(Path("e.str"), list);
    EXPECT_TRUE(list.empty());
}

TEST_F(SaveStrFileTest, round_trip) {
    // The entries cover what quoting must preserve: equals signs, empty strings, quotation marks,
    // outer spaces, a double-byte character whose second byte is 0x5C, and duplicate IDs, which
    // must come back in their order.
    StrList list = {{"IDS_A", "plain"},
                    {"a=b", "x=y=z"},
                    {"", ""},
                    {"Q", "\"quoted\" \"\""},
                    {"  sp  ", "  padded  "},
                    {"\x83\x65\x83\x58\x83\x67", "\x95\x5C\x8E\xA6\x81\x40\x83\x41"},
                    {"dup", "1"},
                    {"dup", "2"}};
    SaveStrFile(Path("r.str"), list);
    StrList back;
    LoadStrFile(Path("r.str"), back);
    EXPECT_EQ(back, list);
}

// File names are UTF-8 in the program; on Windows they reach the system as UTF-16, whatever the ANSI code page.
TEST_F(SaveStrFileTest, names_outside_the_code_page_are_written_replaced_and_read) {
    for (const std::string name : {"café.str", "한국.str", "表示テスト.str"}) {
        SaveStrFile(Path(name), {{"a", "b"}});
        // The first save creates the file and this one replaces it, so both ways of writing meet a
        // name outside the code page.
        SaveStrFile(Path(name), {{"c", "d"}});
        EXPECT_TRUE(IsStrFile(Path(name))) << name;
        StrList back;
        LoadStrFile(Path(name), back);
        EXPECT_EQ(back, (StrList{{"c", "d"}})) << name;
    }
    // Six saves to three names must leave three files, hence no temporary ones.
    EXPECT_EQ(FileCount(), 3u);
    // Only the file 한국.str exists, not a folder 한국, so the error is 3 for a missing folder and not
    // 2 for a missing file.
    ExpectIoError([&] { IsStrFile(Path("한국/x.str")); }, 3, "ファイル名の指定が間違っています");
}

#ifndef _WIN32
// Windows files have no permission bits; an ACL stays with the folder's inheritance.
TEST_F(SaveStrFileTest, replaces_an_existing_file_and_keeps_its_permission_bits) {
    Write(Path("old.str"), "former content");
    ::chmod(Path("old.str").c_str(), 0640);
    SaveStrFile(Path("old.str"), {{"a", "b"}});
    StrList back;
    LoadStrFile(Path("old.str"), back);
    EXPECT_EQ(back, (StrList{{"a", "b"}}));
    struct stat st {};
    ::stat(Path("old.str").c_str(), &st);
    // The mask removes the file-type bits that st_mode also carries, leaving the permission bits
    // to compare with 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FileCount(), 1u);
}
#endif

TEST_F(SaveStrFileTest, a_name_as_long_as_names_may_be_is_written) {
    // 250 characters and ".str" make 254, one below the 255 that common file systems allow. A
    // temporary name made by adding a suffix to the target's name would be too long here.
    std::string name(250, 'x');
    name += ".str";
    SaveStrFile(Path(name), {{"a", "b"}});
    SaveStrFile(Path(name), {{"c", "d"}});
    StrList back;
    LoadStrFile(Path(name), back);
    EXPECT_EQ(back, (StrList{{"c", "d"}}));
    EXPECT_EQ(FileCount(), 1u);
}

#ifndef _WIN32
// Making a symbolic link on Windows needs a privilege that ordinary users lack.
TEST_F(SaveStrFileTest, follows_a_symbolic_link_to_the_real_file) {
    Write(Path("real.str"), "x");
    // The link's target is relative and is resolved from the link's own folder, not from the
    // working directory.
    fs::create_symlink("real.str", Path("link.str"));
    SaveStrFile(Path("link.str"), {});
    // Renaming a new file over the link's own path would turn it into a regular file and leave
    // real.str unchanged, so both are checked.
    EXPECT_TRUE(fs::is_symlink(Path("link.str")));
    EXPECT_EQ(Read(Path("real.str")), "TXT\r\nNumStrings 0\r\n");
}
#endif

using BadInput = TempDir;

TEST_F(BadInput, a_200_mb_line_is_read_whole) {
    std::string path = Path("long.str");
    // 200u << 20 is 209,715,200 bytes, put on a single line so that a limit on line length would
    // show.
    std::string big(200u << 20, 'x');
    Write(path, "StringInfo\nID a\nValue \"" + big + "\"\n");
    EXPECT_TRUE(IsStrFile(path));
    StrList list;
    LoadStrFile(path, list);
    ASSERT_EQ(list.size(), 1u);
    // Comparing sizes keeps a failure from printing 200 MB of text.
    EXPECT_EQ(list[0].Text.size(), big.size());
    Write(path, "TXT" + big);
    EXPECT_TRUE(IsStrFile(path));
}

using IoErrors = TempDir;

// Three failures must stay apart: 2 when only the file is missing, 3 when its folder is missing, 5
// when the name is that of a folder. Reading and saving agree on 3 and 5.
TEST_F(IoErrors, missing_file_missing_folder_and_folder) {
    ExpectIoError([&] { IsStrFile(Path("none.str")); }, 2, "ファイルが見つかりません");
    ExpectIoError([&] { IsStrFile(Path("nodir/none.str")); }, 3, "ファイル名の指定が間違っています");
    ExpectIoError([&] { IsStrFile(dir.string()); }, 5, "ファイルへのアクセスが拒否されました");
    ExpectIoError([&] { SaveStrFile(Path("nodir/x.str"), {}); }, 3, "ファイル名の指定が間違っています");
    ExpectIoError([&] { SaveStrFile(dir.string(), {}); }, 5, "ファイルへのアクセスが拒否されました");
    StrList list = {{"keep", "me"}};
    // Unlike the format check, a plain load raises no error for a missing file or a folder and
    // leaves the caller's list as it was.
    LoadStrFile(Path("none.str"), list);
    LoadStrFile(dir.string(), list);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(FileCount(), 0u);
}

TEST_F(IoErrors, a_checked_load_of_a_file_that_went_missing_is_an_error) {
    StrList list = {{"keep", "me"}};
    ExpectIoError([&] { LoadCheckedStrFile(Path("gone.str"), list); }, 2, "ファイルが見つかりません");
    // LoadCheckedStrFile reports the missing file, but must not have emptied the list before
    // finding that out.
    EXPECT_EQ(list.size(), 1u);
}

#ifndef _WIN32 // named pipes, sockets and devices in the file system are Linux's
// A named pipe with no writer would block an open() for ever; a device may never end. Neither is read.
TEST_F(IoErrors, special_files_are_no_str_files_and_are_never_read) {
    ASSERT_EQ(::mkfifo(Path("pipe.str").c_str(), 0600), 0);
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string socketPath = Path("socket.str");
    // sun_path has a fixed size. The strict comparison leaves room for the terminating zero, which
    // the copy below includes through size() + 1.
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // Binding is what creates the socket's entry in the file system.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    for (const std::string& special : {Path("pipe.str"), socketPath, std::string("/dev/zero")}) {
        EXPECT_FALSE(IsStrFile(special)) << special;
        StrList list = {{"keep", "me"}};
        LoadStrFile(special, list);
        EXPECT_EQ(list.size(), 1u) << special;
        ExpectIoError([&] { LoadCheckedStrFile(special, list); }, 5, "ファイルへのアクセスが拒否されました");
    }
    ::close(sock);
}
#endif

// Codes 112 and 32 fall back to the general text with the number in brackets, which the full-disk
// and held-file tests expect; 4 has a text of its own.
TEST(IoErrorMessages, codes_without_a_message_of_their_own_show_the_number) {
    EXPECT_EQ(std::string(EInOutError(112).what()), "I/O エラー (112)");
    EXPECT_EQ(std::string(EInOutError(32).what()), "I/O エラー (32)");
    EXPECT_EQ(std::string(EInOutError(4).what()), "オープンしたファイルが多すぎます");
}

#ifdef _WIN32

// The folder itself stays writable, so a new file could be made beside the target. The refusal
// must therefore come from the target's own attribute, and nothing extra may remain.
TEST_F(IoErrors, read_only_attribute_fails_with_5_and_keeps_the_content) {
    std::string target = Path("ro.str");
    Write(target, "former content");
    ASSERT_TRUE(::SetFileAttributesW(Native(target).c_str(), FILE_ATTRIBUTE_READONLY));
    ExpectIoError([&] { SaveStrFile(target, {{"a", "b"}}); }, 5, "ファイルへのアクセスが拒否されました");
    EXPECT_EQ(Read(target), "former content");
    EXPECT_EQ(FileCount(), 1u);
    ::SetFileAttributesW(Native(target).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Opened as another program opens a file, with the sharing it allows.
struct HeldFile {
    // OPEN_EXISTING means the file must be there already. A failed open leaves
    // INVALID_HANDLE_VALUE in handle, which the callers check before relying on the hold.
    HeldFile(const std::string& path, DWORD access, DWORD share)
        : handle(::CreateFileW(Native(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() { ::CloseHandle(handle); }
    HANDLE handle;
};

TEST_F(IoErrors, a_file_held_open_fails_with_32_and_keeps_its_content) {
    std::string target = Path("held.str");
    Write(target, "TXT\r\n");
    {
        // Another program writing the file: reading it here would race with the writer.
        HeldFile writer(target, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_NE(writer.handle, INVALID_HANDLE_VALUE);
        // The writer lets others read, so the refusal comes from the reader's own open: Windows
        // rejects one that does not share writing while a handle with write access exists.
        ExpectIoError([&] { IsStrFile(target); }, 32, "I/O エラー (32)");
        StrList list;
        ExpectIoError([&] { LoadStrFile(target, list); }, 32, "I/O エラー (32)");
    }
    {
        // Held without any sharing: not even the safe replace may take its place.
        HeldFile owner(target, GENERIC_READ | GENERIC_WRITE, 0);
        ASSERT_NE(owner.handle, INVALID_HANDLE_VALUE);
        ExpectIoError([&] { IsStrFile(target); }, 32, "I/O エラー (32)");
        // ExpectIoError accepts a single code, while two are right here, so the try is written
        // out.
        try {
            SaveStrFile(target, {{"a", "b"}});
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            // Windows answers a rename over a file in use with 5 or 32, depending on how it is held.
            EXPECT_TRUE(e.ErrorCode() == 32 || e.ErrorCode() == 5) << e.ErrorCode();
        }
    }
    // Both holders closed their handles at the end of their blocks, so the file can be opened
    // again for this comparison.
    EXPECT_EQ(Read(target), "TXT\r\n");
    EXPECT_EQ(FileCount(), 1u);
}

// scripts/test-windows mounts a small tmpfs for this and names it in VELBROOK_SMALL_DISK.
TEST_F(IoErrors, full_disk_fails_with_112_and_keeps_the_former_file_whole) {
    const char* small = std::getenv("VELBROOK_SMALL_DISK");
    if (!small)
        GTEST_SKIP() << "VELBROOK_SMALL_DISK names no small disk";
    fs::path disk(small);
    // The small disk outlives a test run, so a folder left by an interrupted run is cleared first.
    fs::remove_all(disk / "t");
    fs::create_directory(disk / "t");
    std::string target = (disk / "t" / "t.str").string();
    Write(target, "former content");
    // Each entry takes 80 bytes in the file, so the list needs about 1.6 MB and the disk must be
    // smaller than that for the save to fail.
    StrList big(20000, StrEntry{"SOME_IDENTIFIER", "some text that fills the disk"});
    ExpectIoError([&] { SaveStrFile(target, big); }, 112, "I/O エラー (112)");
    EXPECT_EQ(Read(target), "former content");
    EXPECT_EQ(std::distance(fs::directory_iterator(disk / "t"), fs::directory_iterator()), 1);
    fs::remove_all(disk / "t");
}

#else

// Runs `body` in a child process as the unprivileged user nobody, where permission bits stop writes.
// Returns false when that cannot be done here.
bool RunAsNobody(const std::function<int()>& body, int& status) {
    // Only root may change to another user, so for anyone else the caller has to find another way.
    if (::geteuid() != 0)
        return false;
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Exit status 99 is reserved for a failed switch, so body must not return it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
        ::_exit(body());
    }
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) != 99;
}

TEST_F(IoErrors, read_only_target_fails_with_5_and_keeps_its_content) {
    std::string target = Path("ro.str");
    Write(target, "former content");
    ::chmod(target.c_str(), 0444);
    ::chmod(dir.c_str(), 0777);
    int status = 0;
    // A failed expectation in a forked child would not reach the parent's test result, so the
    // outcome travels as an exit status: 0 for error 5, 1 for a save that went through, 2 for
    // another code.
    auto body = [&]() -> int {
        try {
            SaveStrFile(target, {{"a", "b"}});
            return 1;
        } catch (const EInOutError& e) {
            return e.ErrorCode() == 5 ? 0 : 2;
        }
    };
    // Root is not held back by permission bits, so the save runs in a child as nobody. The
    // folder's 0777 lets that user create and rename files there, leaving the target's 0444 as the
    // only ground for refusal.
    if (::geteuid() == 0) {
        if (!RunAsNobody(body, status))
            GTEST_SKIP() << "cannot switch to an unprivileged user";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        EXPECT_EQ(body(), 0);
    }
    EXPECT_EQ(Read(target), "former content");
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(IoErrors, full_disk_keeps_the_former_file_whole_and_leaves_no_temporary_file) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    fs::path mnt = dir / "small";
    fs::create_directory(mnt);
    // The mount lies inside the fixture's folder, so it has to be unmounted at the end of the
    // test; TearDown could not remove a mount point.
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    std::string target = (mnt / "t.str").string();
    Write(target, "former content");
    // At 80 bytes an entry this comes to 1,600,000 bytes, far beyond the 64 KB of the mount.
    StrList big(20000, StrEntry{"SOME_IDENTIFIER", "some text that fills the disk"});
    ExpectIoError([&] { SaveStrFile(target, big); }, 112, "I/O エラー (112)");
    EXPECT_EQ(Read(target), "former content");
    EXPECT_EQ(std::distance(fs::directory_iterator(mnt), fs::directory_iterator()), 1);
    ::umount(mnt.c_str());
}

#endif

} // namespace

namespace {

using OnePass = TempDir;

// The format check and the reader in one pass give what each gives alone, also where a 0x1A ends the check's
// reading but not the reader's (the reader does not test for the end before an entry's ID and Value lines).
TEST_F(OnePass, check_and_load_agree_with_the_check_and_the_reader_apart) {
    // The inputs mix passing and failing texts. In the fifth, 0x1A stands where the ID line is
    // due: the check's reading ends there, while the reader goes on.
    const std::string inputs[] = {
        "",
        "TXT\r\nNumStrings 2\r\nStringInfo\r\n\tID     \"a\"\r\n\tValue  \"1\"\r\nStringInfo\r\nID b\r\nValue 2\r\n",
        "TXT\nhello\nStringInfo\nID a\nValue b\n",
        "StringInfo\nID a\nValue b\nhello\n",
        "StringInfo\n\x1A"
        "ID a\nValue b\nStringInfo\nID c\nValue d\n",
        "StringInfo\nID a\n\x1A"
        "Value b\nhello\nStringInfo\nID c\nValue d\n",
        "StringInfo\nID a\nValue b\n\x1A"
        "hello\nStringInfo\nID c\nValue d\n",
        "stringinfo\nid a\nvalue b\nIdentifier\nValues\n",
        "\xEF\xBB\xBFTXT\nStringInfo\nID a\nValue b\n",
    };
    int n = 0;
    for (const std::string& in : inputs) {
        const std::string path = Path(std::string("f").append(std::to_string(n++)).append(".str"));
        Write(path, in);
        StrList apart;
        LoadStrFile(path, apart);
        PackedStrList together;
        const bool passed = CheckAndLoadStrFile(path, together);
        ASSERT_EQ(passed, IsStrFile(path)) << "input: " << in;
        // A failed check must leave the packed list empty even where the plain reader finds
        // entries. The third input, with "hello" in it, gives one entry apart and none together.
        ASSERT_EQ(together.size(), passed ? apart.size() : 0u) << "input: " << in;
        for (std::size_t i = 0; i < together.size(); ++i) {
            EXPECT_EQ(together[i].Id, apart[i].Id);
            EXPECT_EQ(together[i].Text, apart[i].Text);
        }
    }
    PackedStrList list;
    ExpectIoError([&] { CheckAndLoadStrFile(Path("gone.str"), list); }, 2, "ファイルが見つかりません");
}

// "passed: ID=text|ID=text..." for comparing readings.
std::string Reading(bool passed, const PackedStrList& list) {
    std::string out = passed ? "passed:" : "failed:";
    for (std::size_t i = 0; i < list.size(); ++i)
        out.append(list[i].Id).append("=").append(list[i].Text).append("|");
    return out;
}

// Read in two parts at once, a file gives what it gives read in one: wherever its middle falls (blank lines in
// front shift it through every line), around 0x1A, CR, failing lines and entries cut short.
TEST_F(OnePass, two_parts_read_as_one) {
    const std::string bodies[] = {
        "StringInfo\nID a\nValue 1\nStringInfo\nID b\nValue 2\nStringInfo\nID c\nValue 3\n",
        "StringInfo\r\nID \"a\"\r\nValue \"x\ry\"\r\nStringInfo\r\nStringInfo\r\nID b\r\nValue 2\r\n",
        "StringInfo\nID a\nStringInfo\nID b\nValue 2\nID c\nValue 3\nStringInfo\nValue 4\n",
        "StringInfo\nID a\nValue 1\nhello\nStringInfo\nID b\nValue 2\n",
        "StringInfo\nID a\nValue 1\n\x1A"
        "StringInfo\nID b\nValue 2\nStringInfo\nID c\nValue 3\n",
        "StringInfo\nID a\nValue 1\x1A"
        "junk\nStringInfo\nID b\nValue 2\nStringInfo\nID c\nValue 3\n",
        "StringInfo\nID a\n\x1A"
        "Value 1\nStringInfo\nID b\nValue 2\n",
        "StringInfo\nID a\nValue 1\nStringInfo\nID b\nValue 2",
        "StringInfo\nID a\nValue 1\nStringInfo\nID b\n",
    };
    for (const std::string& body : bodies) {
        // Each blank line adds one byte in front and so moves the middle back by half a byte
        // within the body. For the first body, 72 bytes long, it goes from offset 36 with no blank
        // line to 21 with 29.
        for (int blanks = 0; blanks < 30; ++blanks) {
            const std::string in = std::string(static_cast<std::size_t>(blanks), '\n') + body;
            PackedStrList one, two;
            const bool onePassed = CheckAndLoadStrText(in, one, kReadInOnePart);
            // The last argument decides the way of reading: 0 asks for two parts even for texts
            // this short, where kReadInOnePart gives the reading to compare with.
            const bool twoPassed = CheckAndLoadStrText(in, two, 0);
            // PrintToString shows control bytes such as 0x1A and CR in escaped form, so a failing
            // input can be copied from the message.
            ASSERT_EQ(Reading(twoPassed, two), Reading(onePassed, one)) << testing::PrintToString(in);
        }
    }
    // Random lines, read from memory and, now and then, from a file.
    const char* const lines[] = {"StringInfo",
                                 "ID a",
                                 "ID \"b\"",
                                 "Value 1",
                                 "Value \"2\"",
                                 "",
                                 "  ",
                                 "TXT",
                                 "NumStrings 3",
                                 "hello",
                                 "ID",
                                 "Value",
                                 "\x1A",
                                 "Val\x1Aue 3",
                                 "\x1A"
                                 "ID c",
                                 "stringinfo",
                                 "ID d\r",
                                 "Value\r5"};
    // With a fixed seed mt19937 gives the same numbers on every platform, so a failing input comes
    // up again on the next run.
    std::mt19937 rng(5);
    for (int i = 0; i < 3000; ++i) {
        std::string in;
        // Between 0 and 39 lines, so empty input occurs as well.
        const int count = static_cast<int>(rng() % 40);
        for (int k = 0; k < count; ++k)
            in.append(lines[rng() % std::size(lines)]).append(rng() % 4 == 0 ? "\r\n" : "\n");
        PackedStrList one, two;
        const bool onePassed = CheckAndLoadStrText(in, one, kReadInOnePart);
        const bool twoPassed = CheckAndLoadStrText(in, two, 0);
        ASSERT_EQ(Reading(twoPassed, two), Reading(onePassed, one)) << testing::PrintToString(in);
        // Every hundredth round, 30 of the 3000, also goes through a file, overwriting the same
        // one each time.
        if (i % 100 == 0) {
            const std::string path = Path("random.str");
            Write(path, in);
            PackedStrList fromFile;
            const bool filePassed = CheckAndLoadStrFile(path, fromFile, 0);
            ASSERT_EQ(Reading(filePassed, fromFile), Reading(onePassed, one)) << testing::PrintToString(in);
        }
    }
}

TEST(PackedStrList, keeps_every_entry_whole_and_in_order) {
    // Empty IDs and texts stand next to each other, where a lost boundary would shift later
    // entries, and one text is 3,145,728 bytes long among very short ones.
    StrList entries = {{"", ""}, {"a", ""}, {"", "b"}, {"IDS_X", std::string(3u << 20, 'x')}, {"a=b", "\x82\xA0"}};
    // Text lengths run from 0 to 49 over and over, so entries begin at many different offsets in
    // the packed storage.
    for (int i = 0; i < 100000; ++i)
        entries.push_back({"ID" + std::to_string(i), std::string(static_cast<std::size_t>(i % 50), 't')});
    const PackedStrList packed(entries);
    // The sizes must match before the loop uses one index for both lists.
    ASSERT_EQ(packed.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(packed[i].Id, entries[i].Id) << i;
        ASSERT_EQ(packed[i].Text, entries[i].Text) << i;
    }
}

TEST(LoadStrText, gives_the_line_of_each_entrys_id) {
    const std::string bytes = "TXT\r\nNumStrings 4\r\n"
                              "StringInfo\r\n\tID     \"a\"\r\n\tValue  \"1\"\r\n" // 3: entry, ID on 4
                              "StringInfo\r\n\tValue  \"lost\"\r\n"                // 6: no ID line
                              "\r\n"
                              "StringInfo\r\n\tID     \"b\"\r\n\r\n\tValue  \"x\"\r\n" // 9: broken by a blank line
                              "stringinfo\r\n\tID     \"c\"\r\n\tValue  \"3\"\r\n"     // 13: keyword case
                              "StringInfo\r\n  ID \"d\"\r\nValue \"4\"";               // 16: ID on 17, no line end
    strio::StrList entries;
    std::vector<long long> lines;
    strio::TextReader reader{std::string_view(bytes)};
    strio::LoadStrText(reader, entries, lines);
    EXPECT_EQ(lines, (std::vector<long long>{4, 17}));
    ASSERT_EQ(entries.size(), lines.size());
    EXPECT_EQ(entries[1].Id, "d");
}

} // namespace
