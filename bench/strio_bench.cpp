// Reading and writing a generated STR file of a million entries (about 60 MB, mixed ASCII and Shift_JIS):
// the format check, the reader, the writer and the diagnostic pass, in bytes per second of the file. Then the
// code page conversion of the same IDs and texts, one call per cell as the window shows them. The format check, the
// UTF-8 check and the diagnostic pass again over the same entries in ASCII only, which the UTF-8 check reads whole.
#include "StrGenerator.h"

#include "AnsiCodePage.h"
#include "StrDiagnostics.h"
#include "uTarvStrIo.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr std::size_t kEntries = 1'000'000;

// The file is written once per process and removed at exit.
struct BenchFile {
    std::string path = (std::filesystem::temp_directory_path() / "velbrook_strio_bench.str").string();
    strio::StrList list = strgen::MakeStrList(kEntries);
    std::int64_t bytes = 0;
    BenchFile() {
        strio::SaveStrFile(path, list);
        bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    }
    ~BenchFile() { std::remove(path.c_str()); }
};

BenchFile& File() {
    static BenchFile file;
    return file;
}

void BM_IsStrFile(benchmark::State& state) {
    BenchFile& f = File();
    for (auto _ : state)
        benchmark::DoNotOptimize(strio::IsStrFile(f.path));
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

void BM_LoadStrFile(benchmark::State& state) {
    BenchFile& f = File();
    for (auto _ : state) {
        strio::StrList list;
        strio::LoadStrFile(f.path, list);
        benchmark::DoNotOptimize(list.data());
        state.PauseTiming(); // freeing the list is not part of reading
        strio::StrList().swap(list);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

void BM_SaveStrFile(benchmark::State& state) {
    BenchFile& f = File();
    std::string out = f.path + ".out";
    for (auto _ : state)
        strio::SaveStrFile(out, f.list);
    state.SetBytesProcessed(state.iterations() * f.bytes);
    std::remove(out.c_str());
}

void BM_DiagnoseStrFile(benchmark::State& state) {
    BenchFile& f = File();
    for (auto _ : state)
        benchmark::DoNotOptimize(strio::DiagnoseStrFile(f.path));
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

// The same entries with every byte outside ASCII made an "x": an English table, the one a UTF-8 check reads to its
// end, beside the format check that reads it once too.
struct AsciiFile {
    std::string path = (std::filesystem::temp_directory_path() / "velbrook_strio_bench_ascii.str").string();
    std::int64_t bytes = 0;
    AsciiFile() {
        strio::StrList list = File().list;
        for (strio::StrEntry& e : list)
            for (std::string* s : {&e.Id, &e.Text})
                for (char& c : *s)
                    c = static_cast<unsigned char>(c) < 0x80 ? c : 'x';
        strio::SaveStrFile(path, list);
        bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    }
    ~AsciiFile() { std::remove(path.c_str()); }
};

AsciiFile& Ascii() {
    static AsciiFile file;
    return file;
}

void BM_IsStrFileAscii(benchmark::State& state) {
    AsciiFile& f = Ascii();
    for (auto _ : state)
        benchmark::DoNotOptimize(strio::IsStrFile(f.path));
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

void BM_IsSavedAsUtf8Ascii(benchmark::State& state) {
    AsciiFile& f = Ascii();
    for (auto _ : state)
        benchmark::DoNotOptimize(strio::IsSavedAsUtf8(f.path));
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

void BM_DiagnoseStrFileAscii(benchmark::State& state) {
    AsciiFile& f = Ascii();
    for (auto _ : state)
        benchmark::DoNotOptimize(strio::DiagnoseStrFile(f.path));
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

std::int64_t CellBytes(const strio::StrList& list) {
    std::int64_t bytes = 0;
    for (const strio::StrEntry& e : list)
        bytes += static_cast<std::int64_t>(e.Id.size() + e.Text.size());
    return bytes;
}

template <typename Convert> void ConvertCells(benchmark::State& state, Convert convert) {
    const strio::StrList& list = File().list;
    for (auto _ : state)
        for (const strio::StrEntry& e : list) {
            benchmark::DoNotOptimize(convert(e.Id));
            benchmark::DoNotOptimize(convert(e.Text));
        }
    state.SetBytesProcessed(state.iterations() * CellBytes(list));
}

void BM_ToUtf16(benchmark::State& state) {
    ConvertCells(state, [](const std::string& bytes) { return strio::ansi::ToUtf16(bytes); });
}

void BM_ToUtf8(benchmark::State& state) {
    ConvertCells(state, [](const std::string& bytes) { return strio::ansi::ToUtf8(bytes); });
}

} // namespace

BENCHMARK(BM_IsStrFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadStrFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveStrFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DiagnoseStrFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IsStrFileAscii)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IsSavedAsUtf8Ascii)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DiagnoseStrFileAscii)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ToUtf16)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ToUtf8)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
