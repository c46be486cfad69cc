# SPDX-License-Identifier: MIT
# The source packages name the version themselves, as each is built by its own
# tool from the source tarball alone: the RPM spec file
# (packaging/dialogues.spec), the Arch PKGBUILD (packaging/PKGBUILD) and the
# Debian changelog (debian/changelog). Each must give project()'s version and
# say, as CHANGELOG.md's newest section does (cmake/Version.cmake), whether it
# is released: the configuration stops where one does not.
if(DIALOGUES_RELEASED)
  set(snapshot 0)
else()
  set(snapshot 1)
endif()
foreach(check IN ITEMS
    "packaging/dialogues.spec|%global base_version ([^\n]+)|%global snapshot ([01])"
    "packaging/PKGBUILD|_version=([^\n]+)|_snapshot=([01])")
  string(REPLACE "|" ";" check "${check}")
  list(GET check 0 file)
  list(GET check 1 version_pattern)
  list(GET check 2 snapshot_pattern)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${file})
  file(READ ${PROJECT_SOURCE_DIR}/${file} text)
  if(NOT text MATCHES "\n${version_pattern}\n" OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${file} gives the version \"${CMAKE_MATCH_1}\", not project()'s ${PROJECT_VERSION}")
  endif()
  if(NOT text MATCHES "\n${snapshot_pattern}\n" OR NOT CMAKE_MATCH_1 STREQUAL snapshot)
    message(FATAL_ERROR "${file} says snapshot ${CMAKE_MATCH_1}, not ${snapshot} as CHANGELOG.md "
                        "(its newest section released: ${DIALOGUES_RELEASED})")
  endif()
endforeach()

set(debian_changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_changelog})
file(READ ${debian_changelog} newest_entry)
string(REGEX REPLACE "\n.*" "" newest_entry "${newest_entry}")
if(DIALOGUES_RELEASED)
  set(distribution "unstable")
else()
  set(distribution "UNRELEASED")
endif()
if(NOT newest_entry STREQUAL "${PROJECT_NAME} (${PROJECT_VERSION}) ${distribution}; urgency=medium")
  message(FATAL_ERROR "debian/changelog begins \"${newest_entry}\", not "
                      "\"${PROJECT_NAME} (${PROJECT_VERSION}) ${distribution}; urgency=medium\"")
endif()
