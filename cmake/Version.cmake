# SPDX-License-Identifier: MIT
# The version that every artefact carries. project() gives the version of the
# newest section of CHANGELOG.md: "## VERSION (YYYY-MM-DD)" once it is released,
# "## VERSION (unreleased)" while it is being made. A released section gives
# the plain version. An unreleased one makes every artefact a pre-release of
# its version, named for the commit it is built from, so that no snapshot ever
# carries a released version's name:
# - DIALOGUES_PACKAGE_VERSION, for the Debian and RPM packages, where "~" sorts
#   before the release: VERSION~gitYYYYMMDD.COMMIT;
# - DIALOGUES_VERSION, for every other name: VERSION-gitYYYYMMDD.COMMIT.
# YYYYMMDD is the commit's day (UTC) and COMMIT the first 12 digits of its
# hash, from git, or in the source tarball from cmake/commit, which git archive
# fills in (export-subst in .gitattributes), or from DIALOGUES_COMMIT (below).
# DIALOGUES_RELEASED says whether the section is released;
# DIALOGUES_SNAPSHOT_DAY is a snapshot's day as YYYY-MM-DD, for the changelogs.
set(changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} newest_section REGEX "^## " LIMIT_COUNT 1)
if(NOT newest_section MATCHES "^## ([^ ]+) \\((unreleased|[0-9]+-[0-9]+-[0-9]+)\\)$")
  message(FATAL_ERROR "CHANGELOG.md: the newest section is \"${newest_section}\", "
                      "not \"## VERSION (YYYY-MM-DD)\" or \"## VERSION (unreleased)\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The newest section of CHANGELOG.md is ${CMAKE_MATCH_1}, "
                      "not project()'s ${PROJECT_VERSION}")
endif()

set(released_or_not ${CMAKE_MATCH_2})

# The commit, as TIME:HASH: from git, else from cmake/commit as git archive
# fills it in, else from DIALOGUES_COMMIT, which names it for a tree that has
# neither (such as a snapshot that a fetcher unpacked without git).
# DIALOGUES_COMMIT_TIME, its time, is the default SOURCE_DATE_EPOCH of what
# the build packs; a released tree may have none.
set(DIALOGUES_COMMIT "" CACHE STRING
    "The commit of a tree without git's history or git archive's cmake/commit, as TIME:HASH (git log -1 --format=%ct:%H)")
file(READ ${PROJECT_SOURCE_DIR}/cmake/commit commit)
string(STRIP "${commit}" commit)
if(EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND git log -1 --format=%ct:%H
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_failed)
  if(git_failed AND released_or_not STREQUAL "unreleased")
    message(FATAL_ERROR "git log, in ${PROJECT_SOURCE_DIR}, cannot tell this unreleased source's commit")
  endif()
  # A new commit configures the build again: git's log of HEAD grows with
  # each commit and checkout.
  execute_process(COMMAND git rev-parse --absolute-git-dir
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE git_folder OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  foreach(moved_by_commits ${git_folder}/HEAD ${git_folder}/logs/HEAD)
    if(git_folder AND EXISTS ${moved_by_commits})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${moved_by_commits})
    endif()
  endforeach()
elseif(NOT commit MATCHES "^[0-9]+:[0-9a-f]+$" AND DIALOGUES_COMMIT)
  set(commit ${DIALOGUES_COMMIT})
  string(LENGTH "${commit}" length)
  if(NOT commit MATCHES "^[0-9]+:[0-9a-f]+$" OR length LESS 14)
    message(FATAL_ERROR "DIALOGUES_COMMIT is \"${commit}\", not TIME:HASH as "
                        "git log -1 --format=%ct:%H gives it (a hash of 12 digits or more)")
  endif()
endif()
set(DIALOGUES_COMMIT_TIME "")
if(commit MATCHES "^([0-9]+):([0-9a-f]+)$")
  set(DIALOGUES_COMMIT_TIME ${CMAKE_MATCH_1})
  string(SUBSTRING ${CMAKE_MATCH_2} 0 12 commit_hash)
elseif(released_or_not STREQUAL "unreleased")
  message(FATAL_ERROR "Cannot tell the commit of this unreleased source: neither git nor "
                      "cmake/commit, as git archive fills it in, names it; give it as "
                      "-DDIALOGUES_COMMIT=TIME:HASH (git log -1 --format=%ct:%H)")
endif()

if(NOT released_or_not STREQUAL "unreleased")
  set(DIALOGUES_RELEASED ON)
  set(DIALOGUES_VERSION ${PROJECT_VERSION})
  set(DIALOGUES_PACKAGE_VERSION ${PROJECT_VERSION})
else()
  set(DIALOGUES_RELEASED OFF)
  # string(TIMESTAMP) tells the time SOURCE_DATE_EPOCH gives, where it is set.
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(saved_source_date_epoch $ENV{SOURCE_DATE_EPOCH})
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${DIALOGUES_COMMIT_TIME})
  string(TIMESTAMP commit_day "%Y%m%d" UTC)
  string(TIMESTAMP DIALOGUES_SNAPSHOT_DAY "%Y-%m-%d" UTC)
  if(DEFINED saved_source_date_epoch)
    set(ENV{SOURCE_DATE_EPOCH} ${saved_source_date_epoch})
  else()
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()
  set(snapshot git${commit_day}.${commit_hash})
  set(DIALOGUES_VERSION ${PROJECT_VERSION}-${snapshot})
  set(DIALOGUES_PACKAGE_VERSION ${PROJECT_VERSION}~${snapshot})
endif()
# For the scripts, which read them from the cache.
set(DIALOGUES_VERSION ${DIALOGUES_VERSION} CACHE INTERNAL "The version in every artefact's name")
set(DIALOGUES_PACKAGE_VERSION ${DIALOGUES_PACKAGE_VERSION} CACHE INTERNAL
    "The version of the Debian and RPM packages")

include(${CMAKE_CURRENT_LIST_DIR}/SourcePackages.cmake)
