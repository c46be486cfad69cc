# SPDX-License-Identifier: MIT
# Compiles case CASE of misuse.cpp with COMPILER and checks the outcome: case 0
# must compile; any other must be refused with a diagnostic that matches the
# regular expression EXPECTED, which names the check that refuses it, and not
# for another reason. Prints the line that matched.
#
#   cmake -DCOMPILER=... -DSOURCE_DIR=... -DCASE=N [-DEXPECTED=REGEX] -P check-misuse.cmake
execute_process(
  COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${SOURCE_DIR} -DMISUSE=${CASE}
          ${SOURCE_DIR}/console/misuse.cpp
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(CASE EQUAL 0)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the correct calls do not compile:\n${output}")
  endif()
  return()
endif()
if(status EQUAL 0)
  message(FATAL_ERROR "case ${CASE} compiles, but must be refused")
endif()
string(REGEX MATCH "[^\n]*${EXPECTED}[^\n]*" matched "${output}")
if(matched STREQUAL "")
  message(FATAL_ERROR "case ${CASE} is refused, but not as /${EXPECTED}/ says:\n${output}")
endif()
message(STATUS "case ${CASE} is refused as intended: ${matched}")
