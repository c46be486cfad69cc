# SPDX-License-Identifier: MIT
# read_program_list(FILE VARIABLE): the programs of FILE, such as programs.txt,
# as a list of FOLDER/NAME, by the rule that programs.txt states; stops with
# "FILE:LINE: " and the reason at a line that breaks it. scripts/lib and
# testing/dialogue-table.mjs read it by the same rule, and
# testing/check-program-lists holds the three to it.
#
# As a script, it writes the programs of PROGRAM_LIST, one a line:
#   cmake -D PROGRAM_LIST=programs.txt -P cmake/ProgramList.cmake
function(read_program_list file variable)
  file(STRINGS ${file} lines ENCODING UTF-8)
  set(programs)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REGEX REPLACE "#.*" "" entry "${line}")
    string(REGEX REPLACE "^[ \t\r]+|[ \t\r]+$" "" entry "${entry}")
    if(entry STREQUAL "")
      continue()
    endif()
    if(NOT entry MATCHES "^[a-z][a-z0-9]*/[a-z][a-z0-9]*$")
      message(FATAL_ERROR "${file}:${number}: \"${entry}\" is not FOLDER/NAME")
    endif()
    list(APPEND programs ${entry})
  endforeach()
  set(${variable} ${programs} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  read_program_list(${PROGRAM_LIST} programs)
  list(JOIN programs "\n" lines)
  message("${lines}")
endif()
