// Carrying a translation over to a million rows, against the Save command on the same table, each timed as the
// window runs it: the Save copies the rows' IDs and texts into a list and writes it with the STR writer; the carry
// reads the old translation and its original, pairs them, finds each row's text among the original's entries of
// its ID and hands the same writer each entry. Goal: the carry, its two files read included, takes at most 3 times
// as long as the Save; BM_CarryAgainstSaveInTurn gives the ratio with the two run in turn.
//
// The table: a million-entry original and its next version merged (60% identical, 25% changed, 10% new in the
// second and 5% gone from it). The old translation is a translation of the original, entry by entry, a third of
// the ASCII IDs spelled in upper case. Each figure is the fastest of its repetitions, the machine being shared;
// times are wall clock, and the CPU column counts every thread of the process.
#include "Carry.h"
#include "Merge.h"
#include "StrGenerator.h"
#include "uTarvStrIo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

constexpr std::size_t kMillion = 1'000'000;

struct Fixture {
    table::ComparisonTable rows;
    strio::StrList original;
    strio::StrList translation;
    strio::PackedStrList packedOriginal, packedTranslation;
    std::string originalFile = (std::filesystem::temp_directory_path() / "velbrook_carry_bench_orig.str").string();
    std::string translationFile = (std::filesystem::temp_directory_path() / "velbrook_carry_bench_tr.str").string();
    std::string out = (std::filesystem::temp_directory_path() / "velbrook_carry_bench_out.str").string();

    explicit Fixture(std::size_t size) : original(strgen::MakeStrList(size)) {
        strgen::Rng rng(3);
        for (const strio::StrEntry& e : original) {
            std::string id = e.Id;
            const bool ascii =
                std::all_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            if (ascii && rng.Below(3) == 0)
                std::transform(id.begin(), id.end(), id.begin(),
                               [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
            std::string text = "T";
            text += strgen::MakeText(rng);
            translation.push_back({std::move(id), std::move(text)});
        }
        table::MergeStrings(rows, original);
        table::MergeStrings(rows, strgen::MakeNextVersion(original));
        strio::SaveStrFile(originalFile, original);
        strio::SaveStrFile(translationFile, translation);
        packedOriginal = strio::PackedStrList(original);
        packedTranslation = strio::PackedStrList(translation);
    }
    ~Fixture() {
        std::remove(originalFile.c_str());
        std::remove(translationFile.c_str());
        std::remove(out.c_str());
    }
};

// The million-row table, or one of 100,000 rows, the size of a large game's table.
Fixture& Data(std::size_t size = kMillion) {
    if (size != kMillion) {
        static Fixture small(size);
        return small;
    }
    static Fixture million(kMillion);
    return million;
}

// What the Save command does after its prompt: the rows become a list of ID and current text, the writer
// writes it.
void SaveRows(const Fixture& f) {
    strio::StrList list;
    list.reserve(f.rows.size());
    for (const table::Row& row : f.rows.rows())
        list.push_back({std::string(row.Id), std::string(row.Text)});
    strio::SaveStrFile(f.out, list);
}

// What the carry command does once the old translation and its original are read.
translation::CarryCounts CarryRows(const Fixture& f, const strio::PackedStrList& original,
                                   const strio::PackedStrList& translation) {
    const translation::CarriedTranslation carried = translation::CarryTranslation(f.rows, original, translation);
    strio::SaveStrFile(f.out, carried.Entries.size(), [&carried](std::size_t i) { return carried.Entry(i); });
    return carried.Counts;
}

void BM_SaveMillionRows(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state)
        SaveRows(f);
    state.counters["rows"] = static_cast<double>(f.rows.size());
}

void BM_CarryRows(benchmark::State& state) {
    Fixture& f = Data(static_cast<std::size_t>(state.range(0)));
    translation::CarryCounts counts;
    for (auto _ : state)
        counts = CarryRows(f, f.packedOriginal, f.packedTranslation);
    state.counters["rows"] = static_cast<double>(f.rows.size());
    state.counters["old"] = static_cast<double>(f.translation.size());
    state.counters["written"] = static_cast<double>(counts.Written);
    state.counters["carried"] = static_cast<double>(counts.Carried);
}

// The same with the reading of the old translation and its original, as the command runs it after its prompts.
void CarryReadingFiles(const Fixture& f) {
    strio::PackedStrList translation, original;
    strio::LoadCheckedStrFile(f.translationFile, translation);
    strio::LoadCheckedStrFile(f.originalFile, original);
    CarryRows(f, original, translation);
}

void BM_CarryMillionRowsReadingBothFiles(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state)
        CarryReadingFiles(f);
}

template <typename Job> double Milliseconds(Job job) {
    const auto start = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A Save and a carry in turn, nine times, so that both meet the machine, its disk above all, in the same state:
// the fastest of each and the carry's time over the Save's.
void BM_CarryAgainstSaveInTurn(benchmark::State& state) {
    Fixture& f = Data(static_cast<std::size_t>(state.range(0)));
    double save = 0, carry = 0;
    for (auto _ : state) {
        for (int i = 0; i < 9; ++i) {
            const double s = Milliseconds([&f] { SaveRows(f); });
            const double c = Milliseconds([&f] { CarryReadingFiles(f); });
            save = i == 0 ? s : std::min(save, s);
            carry = i == 0 ? c : std::min(carry, c);
        }
    }
    state.counters["save_ms"] = save;
    state.counters["carry_ms"] = carry;
    state.counters["carry_per_save"] = carry / save;
}

double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

} // namespace

// Each side once per repetition, the fastest of seven reported beside the mean.
void SevenTimes(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(7)
        ->ComputeStatistics("min", Fastest)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
}

BENCHMARK(BM_SaveMillionRows)->Apply(SevenTimes);
BENCHMARK(BM_CarryRows)->Apply(SevenTimes)->Arg(100'000)->Arg(kMillion);
BENCHMARK(BM_CarryMillionRowsReadingBothFiles)->Apply(SevenTimes);
BENCHMARK(BM_CarryAgainstSaveInTurn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->Arg(100'000)
    ->Arg(kMillion);

BENCHMARK_MAIN();
