# cmake -DFIXTURE=<fixture folder> -DWORK=<scratch build folder> -P check.cmake
# Configures the fixture (CMakeLists.txt beside this script) and compares the outcome with the
# fixture's expect.txt: its first line is "fails" or "configures"; every further line is text the
# configure output must contain, or, after a leading "!", must not contain.
file(STRINGS "${FIXTURE}/expect.txt" expect)
list(POP_FRONT expect outcome)
file(REMOVE_RECURSE "${WORK}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}" -B "${WORK}" "-DFIXTURE=${FIXTURE}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(output "${out}${err}")
# The message box of a FATAL_ERROR wraps nothing, but keep the check blind to line breaks.
string(REGEX REPLACE "[\r\n]+ *" " " flat "${output}")
message("${output}")
set(failures)
if(outcome STREQUAL "fails" AND result EQUAL 0)
    list(APPEND failures "the configure succeeded; it should have failed")
elseif(outcome STREQUAL "configures" AND NOT result EQUAL 0)
    list(APPEND failures "the configure failed; it should have succeeded")
endif()
foreach(text IN LISTS expect)
    if(text MATCHES "^!(.*)$")
        string(FIND "${flat}" "${CMAKE_MATCH_1}" at)
        if(NOT at EQUAL -1)
            list(APPEND failures "the output names \"${CMAKE_MATCH_1}\"")
        endif()
    elseif(NOT text STREQUAL "")
        string(FIND "${flat}" "${text}" at)
        if(at EQUAL -1)
            list(APPEND failures "the output lacks \"${text}\"")
        endif()
    endif()
endforeach()
if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "${FIXTURE}:\n  ${text}")
endif()
