# SPDX-License-Identifier: MIT
# The time that every packed file carries, that of the source, in
# DIALOGUES_SOURCE_DATE_EPOCH: SOURCE_DATE_EPOCH where it is set, else the time
# of the last commit (DIALOGUES_COMMIT_TIME, cmake/Version.cmake), else that of
# this file.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(DIALOGUES_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(DIALOGUES_COMMIT_TIME)
  set(DIALOGUES_SOURCE_DATE_EPOCH ${DIALOGUES_COMMIT_TIME})
else()
  file(TIMESTAMP ${CMAKE_CURRENT_LIST_FILE} DIALOGUES_SOURCE_DATE_EPOCH %s UTC)
endif()
