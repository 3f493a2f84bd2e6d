#pragma once

namespace table {

// Asks the processor to fetch a cache line that is about to be read; nothing where the compiler has no way to.
inline void PrefetchAddress([[maybe_unused]] const void* address) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#endif
}

} // namespace table
