#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace strio {

// How many parts `size` items are worth cutting into for InParts: one for each `perPart` items, at most
// `maxParts`, and no more than the cores.
inline std::size_t PartsFor(std::size_t size, std::size_t perPart, std::size_t maxParts) {
    const std::size_t cores =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::max<std::size_t>(maxParts, 1));
    return std::clamp<std::size_t>(size / std::max<std::size_t>(perPart, 1), 1, cores);
}

// Runs `run(part, begin, end)` over `size` items cut into `parts` parts of about equal size, one thread for each,
// the first on this thread. Where a thread cannot be started, its part runs here. A failure is rethrown here once
// all parts are done.
template <typename Run> void InParts(std::size_t parts, std::size_t size, Run&& run) {
    parts = std::max<std::size_t>(parts, 1);
    std::vector<std::exception_ptr> errors(parts);
    auto part = [&](std::size_t p) {
        try {
            run(p, size * p / parts, size * (p + 1) / parts);
        } catch (...) {
            errors[p] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        threads.reserve(parts - 1);
        std::size_t started = 1;
        try {
            for (; started < parts; ++started)
                threads.emplace_back(part, started);
        } catch (const std::system_error&) {
            for (std::size_t p = started; p < parts; ++p)
                part(p);
        }
        part(0);
    }
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace strio
