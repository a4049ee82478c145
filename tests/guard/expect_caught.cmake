# Runs one test of the leaves_early program and passes only if the guard in
# tests/support/test_main.cpp caught it leaving: the test had started, the
# program ended with the guard's status (not 0, nor a crash's) and printed the
# guard's line naming how it left, and no summary of finished tests came.
#
#   cmake -DPROGRAM=path -DTEST=LeavesEarly.X -DHOW=exit|quick_exit -DSTATUS=n
#         [-DEMULATOR=runner] -P expect_caught.cmake
foreach(variable PROGRAM TEST HOW STATUS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "expect_caught.cmake needs -D${variable}=...")
  endif()
endforeach()
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" "--gtest_filter=${TEST}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "status: ${status}\nstdout:\n${out}\nstderr:\n${err}")

get_filename_component(name "${PROGRAM}" NAME_WE)
string(CONCAT line "${name}: the process was ended before the tests finished "
  "(${HOW} called from a test?) during ${TEST}")
set(problems "")
if(NOT status STREQUAL "${STATUS}")
  string(APPEND problems "status ${status}, not the guard's ${STATUS}; ")
endif()
string(FIND "${out}" "[ RUN      ] ${TEST}" started)
if(started EQUAL -1)
  string(APPEND problems "the test never started; ")
endif()
string(FIND "${out}" "[  PASSED  ]" finished)
if(NOT finished EQUAL -1)
  string(APPEND problems "the run finished as if nothing had happened; ")
endif()
string(FIND "${err}" "${line}" said)
if(said EQUAL -1)
  string(APPEND problems "no line \"${line}\" on stderr; ")
endif()
if(problems)
  message(FATAL_ERROR "${TEST} left early uncaught: ${problems}")
endif()
