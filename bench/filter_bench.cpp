// The filter over a million rows, by search text and by state, and the change marks of one row, typical and at
// the diff's budget.
#include "Merge.h"
#include "RowFilter.h"
#include "StrGenerator.h"
#include "TextDiff.h"

#include "AnsiCodePage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMillion = 1'000'000;

// A million rows as two merges leave them: 追加, 更新 with a previous text, 同一 and empty states.
const table::ComparisonTable& Merged() {
    static const table::ComparisonTable rows = [] {
        table::ComparisonTable t;
        strio::StrList base = strgen::MakeStrList(kMillion);
        strio::StrList next = strgen::MakeNextVersion(base);
        table::MergeStrings(t, std::move(base));
        table::MergeStrings(t, std::move(next));
        return t;
    }();
    return rows;
}

// A million rows with texts of about 80 bytes and, in one row of four, a previous text as long.
const table::ComparisonTable& LongTexts() {
    static const table::ComparisonTable rows = [] {
        strgen::Rng rng(7);
        table::ComparisonTable t;
        t.Reserve(kMillion);
        auto text = [&] {
            std::string s;
            while (s.size() < 80)
                s += strgen::MakeText(rng);
            return s;
        };
        for (std::size_t i = 0; i < kMillion; ++i) {
            bool updated = rng.Below(4) == 0;
            t.Append(updated ? table::RowState::Updated : table::RowState::Identical, strgen::MakeId(rng, i), text(),
                     updated ? text() : std::string());
        }
        return t;
    }();
    return rows;
}

void Filter(benchmark::State& state, const table::ComparisonTable& rows, const table::RowFilter& filter) {
    std::size_t shown = 0;
    for (auto _ : state) {
        std::vector<int> visible = table::FilterRows(rows, filter);
        shown = visible.size();
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["shown"] = static_cast<double>(shown);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows.size()));
}

struct FilterCase {
    const char* name;
    const char16_t* search;
    std::optional<table::RowState> state;
};

const FilterCase kFilterCases[] = {
    {"ascii_help", u"help", std::nullopt},
    {"ascii_rare_zq9", u"zq9", std::nullopt},
    {"fullwidth_HELP", u"ＨＥＬＰ", std::nullopt},
    {"japanese_settei", u"設定", std::nullopt},
    {"katakana_ai", u"アイ", std::nullopt},
    {"state_updated", u"", table::RowState::Updated},
    {"updated_and_help", u"help", table::RowState::Updated},
};

// The machine may be shared: with repetitions, the fastest run is the figure that tells.
double Fastest(const std::vector<double>& runs) {
    return *std::min_element(runs.begin(), runs.end());
}

void RegisterFilterBenchmarks() {
    struct Fixture {
        const char* name;
        const table::ComparisonTable& (*rows)();
    };
    for (const Fixture& fixture : {Fixture{"BM_FilterMerged", Merged}, Fixture{"BM_FilterLongTexts", LongTexts}}) {
        for (const FilterCase& c : kFilterCases) {
            std::string name = std::string(fixture.name) + "/" + c.name;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [fixture, c](benchmark::State& state) {
                                             Filter(state, fixture.rows(), {c.search, c.state});
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->ComputeStatistics("min", Fastest);
        }
    }
}

// One search over 64 KB of mixed text that does not hold it: the cost of the scan per byte.
void BM_SearchScan(benchmark::State& state, const char16_t* search) {
    strgen::Rng rng(3);
    std::string text;
    while (text.size() < 65536)
        text += strgen::MakeText(rng);
    const table::CaseBlindText searched(search);
    for (auto _ : state)
        benchmark::DoNotOptimize(searched.FoundIn(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_SearchScan, ascii_absent, u"Help@");
BENCHMARK_CAPTURE(BM_SearchScan, fullwidth_help, u"ＨＥＬＰ");
BENCHMARK_CAPTURE(BM_SearchScan, katakana_ai_absent, u"アイアイアイ");

void BM_NextChangeAcrossMillionRows(benchmark::State& state) {
    // Rows that are all 同一 but the last: the longest walk there is.
    static const table::ComparisonTable rows = [] {
        table::ComparisonTable t;
        t.Reserve(kMillion);
        for (std::size_t i = 0; i + 1 < kMillion; ++i)
            t.Append(table::RowState::Identical, "ID", "text");
        t.Append(table::RowState::Updated, "ID", "text", "old");
        return t;
    }();
    for (auto _ : state)
        benchmark::DoNotOptimize(table::NextChange(rows, 0));
}
BENCHMARK(BM_NextChangeAcrossMillionRows)->Unit(benchmark::kMillisecond);

void BM_DiffTypicalRow(benchmark::State& state) {
    const std::string previous =
        strio::ansi::FromUtf8("ファイル「%s」を保存できませんでした。ディスクの空き容量を確認してください。");
    const std::string current =
        strio::ansi::FromUtf8("ファイル「%s」を保存できません。ディスクの空き領域を確かめてください。");
    for (auto _ : state)
        benchmark::DoNotOptimize(table::DiffTexts(previous, current));
}
BENCHMARK(BM_DiffTypicalRow)->Unit(benchmark::kMicrosecond);

// Two texts without a common character, of n characters each: the diff's worst case.
void BM_DiffWhollyDifferent(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::u16string previous(n, u'あ');
    std::u16string current(n, u'い');
    for (std::size_t i = 0; i < n; i += 3)
        current[i] = u'ア';
    for (auto _ : state)
        benchmark::DoNotOptimize(table::DiffUtf16(previous, current));
}
BENCHMARK(BM_DiffWhollyDifferent)
    ->Arg(20)
    ->Arg(43)
    ->Arg(44)
    ->Arg(500)
    ->Arg(999)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

// Many edits spread through two texts of n characters.
void BM_DiffManyEdits(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::u16string previous;
    for (std::size_t i = 0; i < n; ++i)
        previous += static_cast<char16_t>(u'ぁ' + i % 80);
    std::u16string current = previous;
    for (std::size_t i = 0; i < n; i += 40)
        current[i] = u'ア';
    for (auto _ : state)
        benchmark::DoNotOptimize(table::DiffUtf16(previous, current));
}
BENCHMARK(BM_DiffManyEdits)->Arg(200)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    RegisterFilterBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
