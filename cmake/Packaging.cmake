# SPDX-License-Identifier: MIT
# Windows builds have packages of their own.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackaging.cmake)
  return()
endif()

# The Debian package of all programs and their manual pages: `cpack -G DEB` in a
# release build tree, or `cpack --preset release`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[
Each program asks for one to three values, does one piece of arithmetic or
makes one decision on them and writes the outcome: a four-operation
calculator, an element and a total of an arithmetic progression, the digits
of a three-digit number, comparisons of numbers, and remarks and verdicts on
grades. The dialogues are English, German or both, and work at a terminal and
through a pipe alike.]])
set(CPACK_PACKAGE_CONTACT "Dialogues developers <dialogues@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)

# Once every folder has added its programs: the list of them with their manual
# pages, one "NAME PAGE" a line, which scripts/check-package expects in the package.
function(write_dialogue_program_list)
  get_property(programs GLOBAL PROPERTY DIALOGUE_PROGRAMS)
  get_property(pages GLOBAL PROPERTY DIALOGUE_MANUAL_PAGES)
  set(lines "")
  foreach(program page IN ZIP_LISTS programs pages)
    file(RELATIVE_PATH page ${PROJECT_SOURCE_DIR} ${page})
    string(APPEND lines "${program} ${page}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/dialogue-programs.txt CONTENT "${lines}" @ONLY)
endfunction()
cmake_language(DEFER CALL write_dialogue_program_list)
