#pragma once

#include <exception>
#include <system_error>
#include <thread>

namespace strio {

// Runs `work` on a second thread while `own` runs on this one, where the job is large enough to pay for a thread
// and there is a second core; otherwise, or when no thread can be started, one after the other. A failure of the
// second thread is rethrown here once both are done.
template <typename Work, typename Own> void Beside(bool large, Work&& work, Own&& own) {
    if (!large || std::thread::hardware_concurrency() < 2) {
        work();
        own();
        return;
    }
    std::exception_ptr failure;
    std::thread helper;
    try {
        helper = std::thread([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        work();
        own();
        return;
    }
    try {
        own();
    } catch (...) {
        helper.join();
        throw;
    }
    helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace strio
