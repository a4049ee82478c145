# Checks that the example program the public header shows is, line for line,
# examples/hello/main.cpp, which the tests build and run: the manual's
# example then cannot stop compiling or working unnoticed.
#   cmake -DHEADER=<platform.h> -DEXAMPLE=<main.cpp> [-DOUT=<scratch folder>]
#         -P check_header_example.cmake
#
# In the header the program comes after the comment that starts "// A whole
# small program", each of its lines behind "//   " (an empty one is "//"
# alone), and ends at the first line that is neither.
cmake_minimum_required(VERSION 3.20)

foreach(var HEADER EXAMPLE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_header_example: -D${var}=... is needed")
  endif()
endforeach()

file(READ "${HEADER}" rest)
string(FIND "${rest}" "\n// A whole small program" at)
if(at EQUAL -1)
  message(FATAL_ERROR "check_header_example: no \"// A whole small program\" in ${HEADER}")
endif()
math(EXPR at "${at} + 1")
string(SUBSTRING "${rest}" ${at} -1 rest)

# Line by line, without CMake lists: the program's semicolons would split them.
set(block "")
set(blanks "")  # empty lines, kept only if more of the program follows
set(in_block FALSE)
while(NOT rest STREQUAL "")
  string(FIND "${rest}" "\n" nl)
  if(nl EQUAL -1)
    set(line "${rest}")
    set(rest "")
  else()
    string(SUBSTRING "${rest}" 0 ${nl} line)
    math(EXPR nl "${nl} + 1")
    string(SUBSTRING "${rest}" ${nl} -1 rest)
  endif()
  if(line MATCHES "^//   (.*)$")
    string(APPEND block "${blanks}${CMAKE_MATCH_1}\n")
    set(blanks "")
    set(in_block TRUE)
  elseif(line STREQUAL "//")
    if(in_block)
      string(APPEND blanks "\n")
    endif()
  elseif(in_block OR NOT line MATCHES "^// ")
    break()  # the program's end; before it, the introduction's lines
  endif()
endwhile()
if(block STREQUAL "")
  message(FATAL_ERROR "check_header_example: no program after \"// A whole small program\" "
    "in ${HEADER}")
endif()

file(READ "${EXAMPLE}" example)
if(block STREQUAL example)
  return()
endif()

if(NOT DEFINED OUT)
  set(OUT "${CMAKE_CURRENT_BINARY_DIR}")
endif()
set(copy "${OUT}/header_example.cpp")
file(WRITE "${copy}" "${block}")
message(NOTICE "check_header_example: the program in ${HEADER} is not ${EXAMPLE}; "
  "the differences (- the file, + the header's copy, which is in ${copy}):")
find_program(DIFF diff)
if(DIFF)
  execute_process(COMMAND "${DIFF}" -u --label "${EXAMPLE}" --label "${HEADER}" "${EXAMPLE}"
    "${copy}")
else()
  message(NOTICE "(no diff program here: compare the two files)")
endif()
message(FATAL_ERROR "check_header_example: make the header's example and ${EXAMPLE} the same")
