#pragma once

#include "LargePages.h"

namespace table {

// Large buffers of the merge and the sort go on large pages through the reader's own advice.
using strio::AdviseLargePages;

// Asks the processor to fetch a cache line that is about to be read; nothing where the compiler has no way to.
inline void PrefetchAddress([[maybe_unused]] const void* address) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#endif
}

} // namespace table
