# cmake -DPROGRAM=path/to/velbrook -P NoDisplay.cmake
foreach(display "" ":77")
    if(display STREQUAL "")
        set(environment --unset=DISPLAY)
    else()
        set(environment DISPLAY=${display})
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM ${environment} ${PROGRAM}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
    string(STRIP "${err}" err)
    string(REGEX MATCHALL "\n" breaks "${err}")
    if(status EQUAL 0 OR NOT status MATCHES "^[0-9]+$")
        message(FATAL_ERROR "DISPLAY='${display}': expected a plain non-zero exit status, got '${status}'")
    endif()
    if(NOT err MATCHES "^velbrook: no display" OR breaks)
        message(FATAL_ERROR "DISPLAY='${display}': expected one line about the display on stderr, got:\n${err}")
    endif()
endforeach()

# --help and --version answer on standard output, with no display at all.
foreach(option --help --version)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM ${PROGRAM} ${option}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
    if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "^(usage: )?velbrook ")
        message(FATAL_ERROR "${option}: expected exit 0 and the text on stdout, got '${status}'\nout: ${out}\nerr: ${err}")
    endif()
endforeach()
