/*
 * Runs chains of carry, fill and review in one directory, so that the file one command writes is
 * the input of the next. The first test goes through fixed cases and compares the exit status, the
 * end of standard error and the bytes of the written file. The second generates versions from a
 * seed, uses each round's finished translation as the next round's --translation and checks the
 * count carried against tablelife's own rule. Steps and rounds depend on those before them and
 * must keep their order.
 */
#include "CliRun.h"

#include "TableLife.h"

#include <algorithm>
#include <sstream>

// The translator's round trip through velbrook-cli: what one command writes is what the next one reads, round after
// round.
namespace {

using namespace clitest;

using Entries = std::vector<std::pair<std::string, std::string>>;

// One command line and what it must leave behind. The last two members have default initializers,
// so a step that checks just status and message stops after errEnd.
struct Step {
    std::vector<std::string> args;
    int exit = 0;
    // Compared with ends_with, since carry can print its 読込 lines first; an empty text here would
    // match whatever was printed.
    std::string errEnd;    // the end of standard error, UTF-8
    std::string file{};    // a file to read afterwards, or empty
    Entries fileEntries{}; // what it must hold
};

struct RoundTripCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // name, bytes
    std::vector<Step> steps;
};

// Eight columns, so a record below needs seven commas: DUP,更新,しめておく,しめる,Close,,,Keep closed leaves
// 候補 and 一致 empty. It is UTF-8 here, and Sj converts it together with the records.
const std::string kTodoHeader = "識別,状態,現テキスト,前テキスト,前の翻訳,候補,一致,訳文\r\n";

std::vector<RoundTripCase> Cases() {
    // The two DUP texts stand against kana order, あ before し, so a result that followed the sorted
    // texts would show as Open before Close.
    const std::string v1 = Str({{"DUP", "しめる"}, {"DUP", "あける"}, {"X", "戻る"}});
    const std::string tr1 = Str({{"DUP", "Close"}, {"DUP", "Open"}, {"X", "Back"}});
    // Differs from v1 in X alone, which gives the counts 引継：2 未翻訳：1; X then holds もどる, the new
    // original's text.
    const std::string v2 = Str({{"DUP", "しめる"}, {"DUP", "あける"}, {"X", "もどる"}});
    // With v2.str merged twice, the file before the last is the same version, so v1.str has to be
    // picked as the translation's original; with v1.str merged twice no other version is left and
    // carry exits 2. In the two sittings half.csv leaves the second DUP blank, so that entry keeps
    // あけておく; all.csv then counts the first as 反映済 and the second as 反映. In the first suggestion
    // case the OK entry holds Yes, the row's 候補 and not its 現テキスト, and fill still finds it.
    return {
        {"an ID's entries keep their original's order, round after round",
         {{"v1.str", v1}, {"tr1.str", tr1}},
         {{{"carry", "--translation", "tr1.str", "--original", "v1.str", "v1.str", "-o", "tr2.str"},
           0,
           "書込：3 引継：3 未翻訳：0\n",
           "tr2.str",
           {{"DUP", "Close"}, {"DUP", "Open"}, {"X", "Back"}}},
          {{"carry", "--translation", "tr2.str", "--original", "v1.str", "v1.str", "-o", "tr3.str"},
           0,
           "書込：3 引継：3 未翻訳：0\n",
           "tr3.str",
           {{"DUP", "Close"}, {"DUP", "Open"}, {"X", "Back"}}},
          {{"review", "--original", "v1.str", "tr3.str"}, 0, "注意 0 件\n"}}},
        {"the new version merged twice is not the translation's original",
         {{"v1.str", v1}, {"v2.str", v2}, {"tr1.str", tr1}},
         {{{"carry", "--translation", "tr1.str", "v1.str", "v2.str", "v2.str", "-o", "tr2.str"},
           0,
           "翻訳の原文：v1.str\n書込：3 引継：2 未翻訳：1\n",
           "tr2.str",
           {{"DUP", "Close"}, {"DUP", "Open"}, {"X", "もどる"}}},
          {{"carry", "--translation", "tr1.str", "v1.str", "v1.str", "-o", "tr2.str"},
           2,
           "velbrook-cli: 翻訳の原文を --original で指定してください\n"}}},
        {"a to-do list filled in two sittings",
         {{"v1.str", v1},
          {"v2.str", Str({{"DUP", "しめておく"}, {"DUP", "あけておく"}, {"X", "戻る"}})},
          {"tr1.str", tr1},
          {"half.csv", Sj(kTodoHeader + "DUP,更新,しめておく,しめる,Close,,,Keep closed\r\n"
                                        "DUP,更新,あけておく,あける,Open,,,\r\n")},
          {"all.csv", Sj(kTodoHeader + "DUP,更新,しめておく,しめる,Close,,,Keep closed\r\n"
                                       "DUP,更新,あけておく,あける,Open,,,Keep open\r\n")}},
         {{{"carry", "--translation", "tr1.str", "v1.str", "v2.str", "-o", "tr2.str"}, 0, "未翻訳：2\n"},
          {{"fill", "--todo", "half.csv", "-o", "tr2.str", "tr2.str"},
           0,
           "書込：3 反映：1 反映済：0 未確定：0\n",
           "tr2.str",
           {{"DUP", "Keep closed"}, {"DUP", "あけておく"}, {"X", "Back"}}},
          {{"fill", "--todo", "all.csv", "-o", "tr2.str", "tr2.str"},
           0,
           "書込：3 反映：1 反映済：1 未確定：0\n",
           "tr2.str",
           {{"DUP", "Keep closed"}, {"DUP", "Keep open"}, {"X", "Back"}}},
          {{"review", "--original", "v2.str", "tr2.str"}, 0, "注意 0 件\n"}}},
        {"an exact suggestion written in, then corrected in the spreadsheet",
         {{"v1.str", Str({{"YES", "はい"}})},
          {"v2.str", Str({{"YES", "はい"}, {"OK", "はい"}})},
          {"tr1.str", Str({{"YES", "Yes"}})},
          {"todo.csv", Sj(kTodoHeader + "OK,追加,はい,,,Yes,完全,OK\r\n")}},
         {{{"carry", "--translation", "tr1.str", "v1.str", "v2.str", "--suggest", "-o", "tr2.str"},
           0,
           "書込：2 引継：1 未翻訳：1 候補：1\n",
           "tr2.str",
           {{"YES", "Yes"}, {"OK", "Yes"}}},
          {{"fill", "--todo", "todo.csv", "-o", "tr2.str", "tr2.str"},
           0,
           "書込：2 反映：1 反映済：0 未確定：0\n",
           "tr2.str",
           {{"YES", "Yes"}, {"OK", "OK"}}}}},
        {"a suggestion that the carried entry of the same ID holds too",
         {{"v1.str", Str({{"X", "はい！"}, {"Y", "はい"}})},
          {"v2.str", Str({{"X", "はい！"}, {"X", "はい"}, {"Y", "はい"}})},
          {"tr1.str", Str({{"X", "Yes"}, {"Y", "Yes"}})},
          {"todo.csv", Sj(kTodoHeader + "X,追加,はい,,,Yes,完全,\"Yes, sir\"\r\n")}},
         {{{"carry", "--translation", "tr1.str", "v1.str", "v2.str", "--suggest", "-o", "tr2.str"},
           0,
           "書込：3 引継：2 未翻訳：1 候補：1\n",
           "tr2.str",
           {{"X", "Yes"}, {"Y", "Yes"}, {"X", "Yes"}}},
          // Without the original, the list cannot tell the listed entry from the carried one: never a guess.
          {{"fill", "--todo", "todo.csv", "-o", "tr3.str", "tr2.str"},
           2,
           "todo.csv:2: どの項目の訳か決められません — --original で原文を指定してください\n"},
          {{"fill", "--todo", "todo.csv", "--original", "v2.str", "-o", "tr3.str", "tr2.str"},
           0,
           "書込：3 反映：1 反映済：0 未確定：0\n",
           "tr3.str",
           {{"X", "Yes"}, {"Y", "Yes"}, {"X", "Yes, sir"}}}}},
    };
}

TEST_F(Cli, each_round_reads_what_the_round_before_wrote) {
    for (const RoundTripCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's directory, and names such as v2.str recur with other
        // bytes, so a case has to list each file that its steps read and do not write themselves.
        for (const auto& [name, bytes] : c.files)
            File(name, bytes);
        for (const Step& step : c.steps) {
            const Result r = Run(step.args);
            EXPECT_EQ(r.exit, step.exit) << r.err;
            EXPECT_TRUE(r.err.ends_with(step.errEnd)) << r.err;
            if (!step.file.empty()) {
                // Compares the whole file, so the order of entries, the count in the header and
                // the encoding must match as well as the texts.
                EXPECT_EQ(ReadAll(dir_ / step.file), Str(step.fileEntries)) << step.file;
            }
        }
    }
}

// The table's life through velbrook-cli, for a few seeds: each round a new version, the carry with its to-do list,
// the list filled in two sittings, review, and the carry of the finished translation onto its own original.
TEST_F(Cli, a_translation_lives_through_many_versions) {
    auto write = [this](const std::string& name, const strio::StrList& list) {
        std::string bytes;
        strio::AppendStrHeader(bytes, static_cast<long long>(list.size()));
        for (const strio::StrEntry& e : list)
            strio::AppendStrEntry(bytes, e.Id, e.Text);
        File(name, bytes);
    };
    auto read = [this](const std::string& name) {
        strio::StrList list;
        strio::LoadStrFile(Path(name), list);
        return list;
    };
    // The to-do list with the 訳文 of its first `count` records filled in.
    auto fillIn = [this](const std::string& todo, std::size_t count, const std::string& name) {
        std::istringstream lines(ReadAll(dir_ / todo));
        std::string filled, line;
        for (std::size_t n = 0; std::getline(lines, line); ++n) {
            if (n > 0 && n <= count) {
                // 識別,状態,現テキスト,...: no field of these holds a comma or a quotation mark.
                const std::size_t a = line.find(','), b = line.find(',', a + 1), c = line.find(',', b + 1);
                // getline takes off the LF and leaves the CR, so the text goes in before the last
                // byte, into the empty 訳文 column at the end. For X,追加,abc,,,,, in Shift_JIS the
                // commas are at 1, 6 and 10, and substr(7, 3) gives abc to translate.
                line.insert(line.size() - 1, tablelife::Translate(line.substr(b + 1, c - b - 1)));
            }
            filled += line + "\n";
        }
        File(name, filled);
    };
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        tablelife::Versions versions(seed);
        strio::StrList original = versions.First(16);
        write("v0.str", original);
        write("tr0.str", tablelife::TranslateAll(original));
        // Grows by one version a round and is passed whole, oldest first. The newest version is
        // thus the last FILE and the one the translation belongs to stands just before it, which
        // is why the first carry of a round needs no --original.
        std::vector<std::string> merged{"v0.str"};
        for (int round = 1; round <= 3; ++round) {
            const std::string v = "v" + std::to_string(round) + ".str";
            const std::string tr = "tr" + std::to_string(round) + ".str";
            const std::string before = "tr" + std::to_string(round - 1) + ".str";
            const strio::StrList next = versions.Next(original);
            write(v, next);
            merged.push_back(v);
            std::vector<std::string> carry{"carry", "--translation", before, "-o", tr, "--todo", "todo.csv"};
            carry.insert(carry.end(), merged.begin(), merged.end());
            Result r = Run(carry);
            ASSERT_EQ(r.exit, 0) << r.err;
            // The blank after the number keeps 引継：1 from matching 引継：12.
            EXPECT_TRUE(r.err.find("引継：" + std::to_string(tablelife::CarriedByRule(original, next)) + " ") !=
                        std::string::npos)
                << r.err;
            EXPECT_EQ(r.err.find("食い違って"), std::string::npos) << r.err;
            const std::string list = ReadAll(dir_ / "todo.csv");
            // One LF a line, less the header: six LFs are five records, of which half.csv gets 5 /
            // 2 = 2.
            const auto todo = static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n') - 1);
            fillIn("todo.csv", todo / 2, "half.csv");
            // Made from the unfilled list again, so it repeats what the first fill wrote and the
            // second fill meets entries already in place.
            fillIn("todo.csv", todo, "all.csv");
            ASSERT_EQ(Run({"fill", "--todo", "half.csv", "-o", tr, tr}).exit, 0);
            r = Run({"fill", "--todo", "all.csv", "-o", tr, tr});
            ASSERT_EQ(r.exit, 0) << r.err;
            EXPECT_EQ(Run({"review", "--original", v, tr}).exit, 0);
            const strio::StrList finished = read(tr);
            EXPECT_EQ(finished.size(), next.size());
            const std::string bytes = ReadAll(dir_ / tr);
            // Original and newest version are both v here, so nothing counts as changed and carry
            // must give back the finished file byte for byte, through standard output.
            std::vector<std::string> again{"carry", "--translation", tr, "--original", v, "-o", "-"};
            again.insert(again.end(), merged.begin(), merged.end());
            r = Run(again);
            EXPECT_EQ(r.out, bytes);
            original = next;
        }
    }
}

} // namespace
