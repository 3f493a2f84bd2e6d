# cmake -DCHECK=check-docs -DCLI=velbrook-cli -DSAMPLES=samples -DDOC=faulty.md -P ExpectFaults.cmake
execute_process(COMMAND bash ${CHECK} ${CLI} ${SAMPLES} ${DOC} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE out TIMEOUT 120)
if(NOT status EQUAL 1)
    message(FATAL_ERROR "expected exit status 1, got '${status}':\n${out}")
endif()
# The command that fails, the one that fails over two lines, a check that passes although the text says it fails;
# the link and the picture.
foreach(expected "faulty.md:9: exit 2, the text says 0" "faulty.md:10: exit 0, the text says 1"
                 "faulty.md:11: exit 2, the text says 0" "faulty.md:3: no-such-page.md"
                 "faulty.md:5: no-such-picture.png" "5 failures")
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "expected '${expected}' in:\n${out}")
    endif()
endforeach()
