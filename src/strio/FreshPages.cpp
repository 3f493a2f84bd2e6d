#include "FreshPages.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace strio {

void MapFreshPages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) noexcept {
#if defined(__linux__)
#if defined(MADV_POPULATE_WRITE)
    constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
    constexpr int kPopulateWrite = 23; // its number from Linux 5.14 on, where the headers are older; EINVAL before
#endif
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + size) & ~(page - 1);
    if (last <= first)
        return;
#if defined(MADV_HUGEPAGE)
    // Whole huge pages inside the range are mapped at once where the system offers them: the range is written in
    // full, so a huge page costs no more zeroing than its small pages, and far fewer mappings.
    const std::uintptr_t hugeFirst = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t hugeLast = (begin + size) & ~(kHugePage - 1);
    if (hugeLast > hugeFirst)
        madvise(reinterpret_cast<void*>(hugeFirst), hugeLast - hugeFirst, MADV_HUGEPAGE);
#endif
    madvise(reinterpret_cast<void*>(first), last - first, kPopulateWrite);
#endif
}

void FreshBytesDeleter::operator()(char* bytes) const noexcept {
    std::free(bytes);
}

FreshBytes NewFreshBytes(std::size_t size) {
    void* bytes = nullptr;
#if defined(__linux__)
    if (size >= kHugePage) {
        if (posix_memalign(&bytes, kHugePage, size) != 0)
            throw std::bad_alloc();
        MapFreshPages(bytes, size);
        return FreshBytes(static_cast<char*>(bytes));
    }
#endif
    bytes = std::malloc(size == 0 ? 1 : size);
    if (!bytes)
        throw std::bad_alloc();
    MapFreshPages(bytes, size);
    return FreshBytes(static_cast<char*>(bytes));
}

} // namespace strio
