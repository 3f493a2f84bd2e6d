// Peak memory of one load: load_peak FILE prints the entries read, the file's size and the process's peak
// resident memory, in MB, and their ratio.
#include "EInOutError.h"
#include "uTarvStrIo.h"

#include <cstdio>
#include <filesystem>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: load_peak FILE\n");
        return 2;
    }
    try {
        strio::StrList list;
        strio::LoadStrFile(argv[1], list);
        struct rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        double peak = usage.ru_maxrss / 1024.0;
        double size = static_cast<double>(std::filesystem::file_size(argv[1])) / (1024.0 * 1024.0);
        std::printf("entries %zu, file %.1f MB, peak RSS %.1f MB, ratio %.2f\n", list.size(), size, peak, peak / size);
    } catch (const strio::EInOutError& e) {
        std::fprintf(stderr, "load_peak: %s\n", e.what());
        return 2;
    }
    return 0;
}
