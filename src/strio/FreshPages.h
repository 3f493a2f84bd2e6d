#pragma once

#include <cstddef>
#include <vector>

namespace strio {

// Asks the system to give the fresh memory [data, data + size), which is about to be written from start to end,
// its pages in one go rather than one fault at a time. Only whole pages inside the range are asked for; nothing
// where the system has no such request, and a refusal changes nothing.
void MapFreshPages(void* data, std::size_t size) noexcept;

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
