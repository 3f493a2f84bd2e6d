#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace strio {

// A large buffer that is filled page by page: with large pages the kernel takes a fault per 2 MB instead of
// per 4 KB. Only the whole large pages inside [begin, begin + bytes) are advised.
inline void AdviseLargePages([[maybe_unused]] const void* begin, [[maybe_unused]] std::size_t bytes) {
#ifdef __linux__
    constexpr std::uintptr_t kLargePage = 2u << 20;
    std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + kLargePage - 1) & ~(kLargePage - 1);
    std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(begin) + bytes) & ~(kLargePage - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

// Reserves room for `count` elements on large pages. Only a head start: where the address space is tight, the
// reservation is skipped and the vector grows as it goes.
template <typename Vector> void ReserveOnLargePages(Vector& v, std::size_t count) {
    try {
        v.reserve(count);
    } catch (const std::bad_alloc&) {
        return;
    } catch (const std::length_error&) {
        return;
    }
    AdviseLargePages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(*v.data()));
}

} // namespace strio
