#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace strio {

// One object per thread, made by `make` on the thread's first use and destroyed when the thread ends. Kept as a
// function's static; `make` is a lambda written at the call site (on Linux its type tells the objects apart):
//     static PerThread<Buffer> buffers;
//     Buffer& b = buffers.Get([] { return Buffer(); });
// On Windows the objects live in fiber-local storage: mingw-w64 can run the destructor of a thread_local object
// after the thread's storage is gone, and a helper thread then crashes as it ends.
template <typename T> class PerThread {
public:
#ifdef _WIN32
    PerThread() : index_(::FlsAlloc([](void* object) { delete static_cast<T*>(object); })) {}
    PerThread(const PerThread&) = delete;
    PerThread& operator=(const PerThread&) = delete;

    template <typename Make> T& Get(Make make) {
        auto* object = static_cast<T*>(::FlsGetValue(index_));
        if (!object) {
            object = new T(make());
            ::FlsSetValue(index_, object);
        }
        return *object;
    }

private:
    DWORD index_;
#else
    template <typename Make> T& Get(Make make) {
        thread_local T object = make();
        return object;
    }
#endif
};

} // namespace strio
