#pragma once

#include <cstddef>

namespace table {

// Asks the system to back a large buffer that is about to be filled with huge pages. Filling a fresh buffer
// costs a page fault per page; with huge pages the tables, sort records and index slots of a million-line
// merge fill several times faster. Call it before the buffer is first written; a no-op where not supported.
void AdviseHugePages(const void* data, std::size_t bytes) noexcept;

// Asks the processor to fetch a cache line that is about to be read; nothing where the compiler has no way to.
inline void PrefetchAddress([[maybe_unused]] const void* address) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#endif
}

} // namespace table
