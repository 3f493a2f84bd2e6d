# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which std::thread needs).
# The libraries built by scripts/build-windows-deps are searched in VELBROOK_WINDOWS_DEPS (qt/ and icu/).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_STRIP ${_triple}-strip CACHE FILEPATH "")

if(NOT VELBROOK_WINDOWS_DEPS AND DEFINED ENV{VELBROOK_WINDOWS_DEPS})
    set(VELBROOK_WINDOWS_DEPS $ENV{VELBROOK_WINDOWS_DEPS})
endif()
# try_compile projects see the variable too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELBROOK_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
if(VELBROOK_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${VELBROOK_WINDOWS_DEPS}/qt ${VELBROOK_WINDOWS_DEPS}/icu)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
