// Reviewing a million-entry translation against its original, against the reading of the two files alone, each
// timed as velbrook-cli review runs it: both files get the format check and the reader; the review reads the
// lines of their entries too, pairs the entries and checks every pair's texts. Goal: the review takes at most twice
// as long as the reading; BM_ReviewAgainstReadingInTurn gives the ratio with the two run in turn.
//
// The original: a million entries, half of the texts Japanese, one in ten with a "%d" and one in twenty with a
// "\n". The translation: a text for every entry, in the same order, the tokens kept except in one entry of fifty.
// Each figure is the fastest of its repetitions, the machine being shared; times are wall clock.
// With VELBROOK_REVIEW_DATA set to a folder, its old.str and old_tr.str are taken instead (an original and its
// translation, as gen_translation.py writes them).
#include "Review.h"
#include "StrGenerator.h"
#include "uTarvStrIo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr std::size_t kMillion = 1'000'000;

struct Fixture {
    std::string originalFile = (std::filesystem::temp_directory_path() / "velbrook_review_bench_orig.str").string();
    std::string translationFile = (std::filesystem::temp_directory_path() / "velbrook_review_bench_tr.str").string();

    bool generated = false;

    Fixture() {
        if (const char* folder = std::getenv("VELBROOK_REVIEW_DATA")) {
            originalFile = (std::filesystem::path(folder) / "old.str").string();
            translationFile = (std::filesystem::path(folder) / "old_tr.str").string();
            return;
        }
        generated = true;
        strio::StrList original = strgen::MakeStrList(kMillion);
        strio::StrList translation;
        translation.reserve(original.size());
        strgen::Rng rng(5);
        for (strio::StrEntry& e : original) {
            std::string text = "T";
            text += strgen::MakeText(rng);
            const std::uint32_t r = rng.Below(100);
            if (r < 10) {
                e.Text += " %d";
                text += r < 2 ? "" : " %d";
            } else if (r < 15) {
                e.Text += "\\n";
                text += "\\n";
            }
            translation.push_back({e.Id, std::move(text)});
        }
        strio::SaveStrFile(originalFile, original);
        strio::SaveStrFile(translationFile, translation);
    }
    ~Fixture() {
        if (!generated)
            return;
        std::remove(originalFile.c_str());
        std::remove(translationFile.c_str());
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

struct Read {
    strio::StrList entries;
    std::vector<long long> lines;
};

// A file as the review reads it: the format check, the reader, and with `lines` the lines of its entries.
Read ReadFile(const std::string& file, bool lines) {
    Read read;
    if (!strio::IsStrFile(file))
        std::abort();
    if (!lines) {
        strio::LoadCheckedStrFile(file, read.entries);
        return read;
    }
    strio::LoadCheckedStrFile(file, read.entries, read.lines);
    return read;
}

std::size_t ReadBoth(const Fixture& f) {
    return ReadFile(f.translationFile, false).entries.size() + ReadFile(f.originalFile, false).entries.size();
}

std::size_t Review(const Fixture& f) {
    const Read translation = ReadFile(f.translationFile, true);
    const Read original = ReadFile(f.originalFile, true);
    return translation::ReviewTranslation(original.entries, original.lines, translation.entries, translation.lines,
                                          translation::TokenRules())
        .size();
}

void BM_ReadBothFiles(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadBoth(f));
}

void BM_ReviewMillionEntries(benchmark::State& state) {
    Fixture& f = Data();
    std::size_t findings = 0;
    for (auto _ : state)
        findings = Review(f);
    state.counters["findings"] = static_cast<double>(findings);
}

template <typename Job> double Milliseconds(Job job) {
    const auto start = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The reading and the review in turn, five times, so that both meet the machine in the same state: the fastest of
// each and the review's time over the reading's.
void BM_ReviewAgainstReadingInTurn(benchmark::State& state) {
    Fixture& f = Data();
    double read = 0, review = 0;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            const double r = Milliseconds([&f] { benchmark::DoNotOptimize(ReadBoth(f)); });
            const double v = Milliseconds([&f] { benchmark::DoNotOptimize(Review(f)); });
            read = i == 0 ? r : std::min(read, r);
            review = i == 0 ? v : std::min(review, v);
        }
    }
    state.counters["read_ms"] = read;
    state.counters["review_ms"] = review;
    state.counters["review_per_read"] = review / read;
}

double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

} // namespace

void FiveTimes(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", Fastest)->UseRealTime();
}

BENCHMARK(BM_ReadBothFiles)->Apply(FiveTimes);
BENCHMARK(BM_ReviewMillionEntries)->Apply(FiveTimes);
BENCHMARK(BM_ReviewAgainstReadingInTurn)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
