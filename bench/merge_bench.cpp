// The merge and the column sort at the sizes the program must handle, and the plain scan that the merge's
// index replaces, at a size where the scan still finishes.
#include "Merge.h"
#include "ScanMerge.h"
#include "SortProc.h"
#include "StrGenerator.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::size_t kMillion = 1'000'000;

struct Versions {
    table::ComparisonTable table; // the base merged into an empty table
    strio::StrList next;
};

const Versions& Million() {
    static const Versions v = [] {
        Versions v;
        strio::StrList base = strgen::MakeStrList(kMillion);
        v.next = strgen::MakeNextVersion(base);
        table::MergeStrings(v.table, std::move(base));
        return v;
    }();
    return v;
}

void BM_MergeIntoEmptyTable(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const strio::StrList base = strgen::MakeStrList(n);
    for (auto _ : state) {
        state.PauseTiming();
        table::ComparisonTable t;
        strio::StrList list = base;
        state.ResumeTiming();
        table::MergeStrings(t, std::move(list));
        state.PauseTiming();
        benchmark::DoNotOptimize(t);
        t = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_MergeIntoEmptyTable)->Arg(kMillion)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A million rows, then the next version of their file: 60% identical, 25% changed, 10% new, 5% gone.
void BM_MergeNextVersionIntoMillionRows(benchmark::State& state) {
    const Versions& v = Million();
    for (auto _ : state) {
        state.PauseTiming();
        table::ComparisonTable t = v.table;
        strio::StrList list = v.next;
        state.ResumeTiming();
        table::MergeCounts counts = table::MergeStrings(t, std::move(list));
        state.PauseTiming();
        benchmark::DoNotOptimize(counts);
        t = {};
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(v.table.size());
    state.counters["lines"] = static_cast<double>(v.next.size());
}
BENCHMARK(BM_MergeNextVersionIntoMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A click on the ID column of a million rows in number order.
void BM_SortMillionRowsById(benchmark::State& state) {
    const Versions& v = Million();
    for (auto _ : state) {
        state.PauseTiming();
        table::ComparisonTable t = v.table;
        state.ResumeTiming();
        table::SortRows(t, static_cast<std::int32_t>(state.range(0)));
        state.PauseTiming();
        benchmark::DoNotOptimize(t);
        t = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortMillionRowsById)->Arg(3)->Arg(-3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Back into number order, as every merge ends.
void BM_SortMillionRowsByNumber(benchmark::State& state) {
    table::ComparisonTable sorted = Million().table;
    table::SortRows(sorted, 3);
    for (auto _ : state) {
        state.PauseTiming();
        table::ComparisonTable t = sorted;
        state.ResumeTiming();
        table::SortRows(t, 0);
        state.PauseTiming();
        benchmark::DoNotOptimize(t);
        t = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortMillionRowsByNumber)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same merge of a next version at 20,000 rows: the index against the plain scan.
template <bool Scan> void BM_MergeNextVersion20k(benchmark::State& state) {
    const strio::StrList base = strgen::MakeStrList(20'000);
    const strio::StrList next = strgen::MakeNextVersion(base);
    table::ComparisonTable start;
    table::MergeStrings(start, base);
    for (auto _ : state) {
        state.PauseTiming();
        table::ComparisonTable t = start;
        strio::StrList list = next;
        state.ResumeTiming();
        table::MergeCounts counts = Scan ? scan::ScanMerge(t, list) : table::MergeStrings(t, std::move(list));
        benchmark::DoNotOptimize(counts);
    }
}
BENCHMARK(BM_MergeNextVersion20k<false>)
    ->Name("BM_MergeNextVersion20k/index")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MergeNextVersion20k<true>)
    ->Name("BM_MergeNextVersion20k/scan")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
