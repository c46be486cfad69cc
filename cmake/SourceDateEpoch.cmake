# SPDX-License-Identifier: MIT
# The time that every packed file carries, that of the source, in
# DIALOGUES_SOURCE_DATE_EPOCH: SOURCE_DATE_EPOCH where it is set, else the time
# of the last commit, else that of this file.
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
