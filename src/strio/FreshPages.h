#pragma once

#include <cstddef>

namespace strio {

// Asks the system to give the fresh memory [data, data + size), which is about to be written from start to end,
// its pages in one go rather than one fault at a time. Only whole pages inside the range are asked for; nothing
// where the system has no such request, and a refusal changes nothing.
void MapFreshPages(void* data, std::size_t size) noexcept;

} // namespace strio
