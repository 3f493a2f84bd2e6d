# velbrook_windows_resources(target description [ICON]): the program's version information and manifest, and
# with ICON the program's icon, as a resource compiled into it.
function(velbrook_windows_resources target description)
    set(VELBROOK_RC_NAME ${target})
    set(VELBROOK_RC_DESCRIPTION ${description})
    set(VELBROOK_RC_MANIFEST ${PROJECT_SOURCE_DIR}/dist/windows/velbrook.manifest)
    set(VELBROOK_RC_ICON "")
    if(ARGN STREQUAL "ICON")
        set(VELBROOK_RC_ICON "1 ICON \"${PROJECT_SOURCE_DIR}/dist/windows/velbrook.ico\"")
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/dist/windows/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()

# The setup program's version is the project's: scripts/build-windows reads it from here.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/version.txt CONTENT "${PROJECT_VERSION}\n")

# dtl is only headers: the build machine's copy serves Windows as well, seen through a folder of its own (all of
# /usr/include would bring the build machine's C library headers along).
find_path(VELBROOK_HOST_DTL dtl/dtl.hpp NO_CMAKE_FIND_ROOT_PATH)
if(VELBROOK_HOST_DTL)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/dtl-include)
    file(CREATE_LINK ${VELBROOK_HOST_DTL}/dtl ${CMAKE_BINARY_DIR}/dtl-include/dtl SYMBOLIC)
    set(DTL_INCLUDE_DIR ${CMAKE_BINARY_DIR}/dtl-include CACHE PATH "dtl's headers" FORCE)
endif()

# GCC 12 warns falsely about overlapping copies inside libstdc++'s string concatenation when optimizing hard (its
# bug 105329), in tests built here in Release.
add_compile_options(-Wno-restrict)

# The Windows build. ICU: the static libraries that scripts/build-windows-deps cross-built into
# VELBROOK_WINDOWS_DEPS (its trimmed data in libsicudt.a), or else whatever ICU CMake finds. Qt's DLLs are found
# through the toolchain file's search root.
if(NOT VELBROOK_WINDOWS_DEPS)
    find_package(ICU REQUIRED COMPONENTS uc i18n)
    find_package(pugixml REQUIRED)
    return()
endif()

# pugixml: the static library that scripts/build-windows-deps cross-built from its one source file.
add_library(pugixml::pugixml STATIC IMPORTED)
set_target_properties(pugixml::pugixml PROPERTIES
    IMPORTED_LOCATION ${VELBROOK_WINDOWS_DEPS}/pugixml/lib/libpugixml.a
    INTERFACE_INCLUDE_DIRECTORIES ${VELBROOK_WINDOWS_DEPS}/pugixml/include)

set(_icu ${VELBROOK_WINDOWS_DEPS}/icu)
foreach(_part data uc i18n)
    # ICU's own short names: sicudt, sicuuc, sicuin.
    set(_name ${_part})
    if(_part STREQUAL "i18n")
        set(_name in)
    elseif(_part STREQUAL "data")
        set(_name dt)
    endif()
    add_library(ICU::${_part} STATIC IMPORTED)
    set_target_properties(ICU::${_part} PROPERTIES
        IMPORTED_LOCATION ${_icu}/lib/libsicu${_name}.a
        INTERFACE_INCLUDE_DIRECTORIES ${_icu}/include
        INTERFACE_COMPILE_DEFINITIONS U_STATIC_IMPLEMENTATION)
endforeach()
# Linked in this order: i18n needs uc, uc needs the data and the system's registry functions.
set_property(TARGET ICU::i18n PROPERTY INTERFACE_LINK_LIBRARIES ICU::uc)
set_property(TARGET ICU::uc PROPERTY INTERFACE_LINK_LIBRARIES ICU::data advapi32)
