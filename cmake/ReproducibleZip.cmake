# SPDX-License-Identifier: MIT
# Zips that come out as the same bytes from every build of one source, wherever
# it is built: DIALOGUES_SOURCE_DATE_EPOCH, the time that every packed file
# carries, and add_reproducible_zip.

# SOURCE_DATE_EPOCH where it is set, else the time of the last commit, else
# that of this file.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(DIALOGUES_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git log -1 --format=%ct
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE DIALOGUES_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
  if(NOT DIALOGUES_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(TIMESTAMP ${CMAKE_CURRENT_LIST_FILE} DIALOGUES_SOURCE_DATE_EPOCH %s UTC)
  endif()
endif()

# add_reproducible_zip(TARGET ZIP FOLDER DEPENDS FILE...): the target TARGET,
# built by default, packs the files of FOLDER into ZIP (NAME.zip) under a
# folder NAME, once the FILEs are made: cmake/make-zip.cmake.
function(add_reproducible_zip target zip folder)
  cmake_parse_arguments(PARSE_ARGV 3 ZIP "" "" DEPENDS)
  find_program(ZIP_EXECUTABLE zip REQUIRED)
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -D FOLDER=${folder} -D ZIP=${zip} -D ZIP_EXECUTABLE=${ZIP_EXECUTABLE}
            -D SOURCE_DATE_EPOCH=${DIALOGUES_SOURCE_DATE_EPOCH}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make-zip.cmake
    DEPENDS ${ZIP_DEPENDS} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make-zip.cmake
    COMMENT "Packing ${zip}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${zip})
endfunction()
