#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace strio {

// The size of a huge page where the system maps memory in such pages (2 MiB on x86-64).
inline constexpr std::size_t kHugePage = std::size_t{1} << 21;

// Asks the system to give the fresh memory [data, data + size), which is about to be written from start to end,
// its pages in one go rather than one fault at a time, and where it maps huge pages, whole huge pages for the
// whole huge-page extents inside the range (the memory keeps that advice after it is freed). Only whole pages
// inside the range are asked for; nothing where the system has no such requests (only Linux has them), and a
// refusal changes nothing.
void MapFreshPages(void* data, std::size_t size) noexcept;

struct FreshBytesDeleter {
    void operator()(char* bytes) const noexcept;
};
using FreshBytes = std::unique_ptr<char[], FreshBytesDeleter>;

// `size` bytes of fresh memory, about to be written from start to end, its pages asked for at once (see
// MapFreshPages). On Linux, from one huge page up, the memory starts on a huge page. Throws std::bad_alloc.
FreshBytes NewFreshBytes(std::size_t size);

// Makes `v` hold `count` copies of `value`; where that takes new memory, its pages are asked for before they
// are filled.
template <typename T> void AssignFresh(std::vector<T>& v, std::size_t count, const T& value) {
    if (count > v.capacity()) {
        std::vector<T>().swap(v);
        v.reserve(count);
        MapFreshPages(v.data(), count * sizeof(T));
    }
    v.assign(count, value);
}

} // namespace strio
