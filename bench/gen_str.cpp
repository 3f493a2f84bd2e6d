// Writes the benchmark tables as STR files: gen_str OLD NEW [COUNT]. NEW is the next version of OLD.
#include "StrGenerator.h"

#include "EInOutError.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: gen_str OLD NEW [COUNT]\n");
        return 2;
    }
    const std::size_t count = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1'000'000;
    try {
        strio::StrList base = strgen::MakeStrList(count);
        strio::SaveStrFile(argv[1], base);
        strio::SaveStrFile(argv[2], strgen::MakeNextVersion(base));
    } catch (const strio::EInOutError& e) {
        std::fprintf(stderr, "gen_str: %s\n", e.what());
        return 2;
    }
    return 0;
}
