// Opening a translation beside a million rows, against the carry alone, as the window opens it: the two merged
// versions and the old translation with its original, the files read already. Goals: the opening takes at most 1.5
// times as long as the carry and holds little more memory; an edit ended, its row checked and the counts updated
// takes far under a frame (16 ms), whatever the table's size.
//
// The table: carry_bench's, a million-entry original and its next version merged (60% identical, 25% changed, 10%
// new, 5% gone); the old translation a translation of the original, entry by entry. Times are wall clock, the
// fastest of a few runs, the machine being shared; memory is the heap's bytes in use (glibc's mallinfo2), the
// lists handed to the opening counted before it.
#include "Carry.h"
#include "Merge.h"
#include "OpenTranslation.h"
#include "StrGenerator.h"
#include "uTarvStrIo.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t kMillion = 1'000'000;

double HeapMb() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double PeakRssMb() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

template <typename Job> double Milliseconds(Job&& job) {
    const auto start = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t size = argc > 1 ? std::stoul(argv[1]) : kMillion;
    const int runs = argc > 2 ? std::stoi(argv[2]) : 5;
    const strio::StrList original = strgen::MakeStrList(size);
    strio::StrList translated;
    {
        strgen::Rng rng(3);
        for (const strio::StrEntry& e : original) {
            std::string text = "T";
            text += strgen::MakeText(rng);
            translated.push_back({e.Id, std::move(text)});
        }
    }
    table::ComparisonTable rows;
    table::MergeStrings(rows, original);
    table::MergeStrings(rows, strgen::MakeNextVersion(original));
    std::printf("rows %zu, original %zu, old translation %zu\n", rows.size(), original.size(), translated.size());

    // Both from lists made just before, as the files are read just before either.
    double carry = 1e300, carryMb = 0;
    for (int run = 0; run < runs; ++run) {
        const strio::PackedStrList o(original), t(translated);
        const double before = HeapMb();
        translation::CarriedTranslation carried;
        carry = std::min(carry, Milliseconds([&] { carried = translation::CarryTranslation(rows, o, t); }));
        carryMb = HeapMb() - before;
    }

    double open = 1e300, openMb = 0, withMemoryMb = 0;
    for (int run = 0; run < runs; ++run) {
        strio::PackedStrList o(original), t(translated);
        const double before = HeapMb();
        std::unique_ptr<translation::OpenTranslation> opened;
        open = std::min(open, Milliseconds([&] {
                            opened = std::make_unique<translation::OpenTranslation>(rows, std::move(o), std::move(t));
                        }));
        openMb = static_cast<double>(opened->MemoryBytes()) / (1024.0 * 1024.0);
        for (std::size_t e = 0; e < opened->size(); ++e)
            if (opened->IsToDo(e)) {
                opened->SuggestionOf(e); // waits for the search's memory
                break;
            }
        withMemoryMb = HeapMb() - before;
    }
    std::printf("carry alone:       %8.1f ms, %7.1f MB held by its result\n", carry, carryMb);
    std::printf("open translation:  %8.1f ms, %7.1f MB held (%.1f MB more in the heap with the suggestions' memory)\n",
                open, openMb, withMemoryMb);
    std::printf("open / carry:      %8.2f x time, %.2f x memory held\n", open / carry, openMb / carryMb);

    // Edits at random rows, each ended, its row checked and the counts read as the window does.
    strio::PackedStrList o(original), t(translated);
    translation::OpenTranslation opened(rows, std::move(o), std::move(t));
    strgen::Rng rng(11);
    std::vector<double> edits;
    std::size_t findings = 0;
    translation::TranslationCounts counts;
    for (int i = 0; i < 5000; ++i) {
        const std::size_t e = rng.Below(static_cast<std::uint32_t>(opened.size()));
        std::string text = strgen::MakeText(rng);
        if (i % 3 == 0)
            text.insert(0, "%d ");
        edits.push_back(Milliseconds([&] {
            opened.Edit(e, std::move(text));
            counts = opened.Counts();
            findings = opened.FindingCount() + opened.FindingCountOf(e);
        }));
        if (i % 50 == 49)
            edits.push_back(Milliseconds([&] {
                opened.Undo();
                counts = opened.Counts();
                findings = opened.FindingCount();
            }));
    }
    std::sort(edits.begin(), edits.end());
    std::printf("edit + counts + findings: median %.4f ms, 99%% %.4f ms, worst %.4f ms over %zu (%s, %zu findings)\n",
                edits[edits.size() / 2], edits[edits.size() * 99 / 100], edits.back(), edits.size(),
                translation::CountsText(counts).c_str(), findings);
    std::printf("held after the edits: %.1f MB; peak RSS %.1f MB\n",
                static_cast<double>(opened.MemoryBytes()) / (1024.0 * 1024.0), PeakRssMb());
    return 0;
}
