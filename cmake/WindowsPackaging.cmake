# SPDX-License-Identifier: MIT
# What Windows users get, in place of the Debian package: each program stripped,
# without the time of its link, with a version resource and an application
# manifest; its manual page as HTML; and two packages made by
# `cpack --preset windows`: a zip to unpack anywhere, and an installer (.msi)
# that puts everything under Program Files\Dialogues for all users and the
# programs' folder on the system's PATH. Packaging.cmake includes this file for
# Windows targets.
enable_language(RC)
include(${CMAKE_CURRENT_LIST_DIR}/ManualPages.cmake)

# The version of the programs and packages: project()'s, unless
# DIALOGUES_WINDOWS_VERSION gives another, as check-windows-packages does to
# build a later version and upgrade to it. Windows' versions are numbers alone:
# a snapshot's programs and installer carry the version it leads to, and its
# packages' names and the installer's product code its whole name
# (cmake/Version.cmake).
set(DIALOGUES_WINDOWS_VERSION "" CACHE STRING
    "The version of the Windows programs and packages, MAJOR.MINOR.PATCH, in place of project()'s")
if(DIALOGUES_WINDOWS_VERSION STREQUAL "")
  set(windows_version ${PROJECT_VERSION})
elseif(DIALOGUES_WINDOWS_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  set(windows_version ${DIALOGUES_WINDOWS_VERSION})
  set(DIALOGUES_VERSION ${DIALOGUES_WINDOWS_VERSION})
  set(DIALOGUES_VERSION ${DIALOGUES_VERSION} CACHE INTERNAL "The version in every artefact's name")
else()
  message(FATAL_ERROR "DIALOGUES_WINDOWS_VERSION is \"${DIALOGUES_WINDOWS_VERSION}\", not MAJOR.MINOR.PATCH")
endif()
string(REPLACE . ", " windows_version_numbers ${windows_version})
set(windows_file_version ${windows_version}.0)

# The programs stand at the top of the packages, beside README.txt; the manual
# pages are in the folder "manual".
set(CMAKE_INSTALL_BINDIR .)

# add_windows_program_files(NAME PAGE): what add_dialogue_program adds to the
# Windows build of program NAME in place of its roff page PAGE. The summary of
# the page's NAME line describes the program in its version resource and in
# README.txt.
function(add_windows_program_files name page)
  # Stripped, and without the time of the link in its header, so that two
  # builds of one source give the same bytes.
  target_link_options(${name} PRIVATE -s LINKER:--no-insert-timestamp)
  # Windows 8 or later (subsystem version 6.2), which Vista and 7 refuse to
  # start: there, a console write under code page 65001 reports characters
  # where the write loop counts bytes, and would write the tail of each line
  # with umlauts again.
  target_link_options(${name} PRIVATE LINKER:--major-subsystem-version,6
                      LINKER:--minor-subsystem-version,2)

  manual_page_summary(${name} ${page} description)
  if(description STREQUAL "" OR description MATCHES "[\\\"]")
    message(FATAL_ERROR "${page}: the summary of the NAME line is missing, or holds a quote or a "
                        "roff escape other than \\-, which a version resource cannot show")
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright REGEX "^Copyright ")
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${name}.manifest)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows/application.manifest.in ${manifest} @ONLY)
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows/version.rc.in ${resource} @ONLY)
  set_property(SOURCE ${resource} APPEND PROPERTY OBJECT_DEPENDS ${manifest})
  target_sources(${name} PRIVATE ${resource})

  string(LENGTH ${name} length)
  math(EXPR padding "14 - ${length}")
  string(REPEAT " " ${padding} padding)
  set_property(GLOBAL APPEND_STRING PROPERTY WINDOWS_PROGRAM_SUMMARIES
               "\n    ${name}${padding}${description}")

  set(html_page ${CMAKE_CURRENT_BINARY_DIR}/${name}.html)
  add_html_manual_page(${name}_html_page ${page} ${html_page})
  install(FILES ${html_page} DESTINATION manual)
endfunction()

# Writes the text file INPUT, with CMake's @VARIABLES@ replaced, to OUTPUT with
# the CR LF line ends of Windows' text files.
function(write_windows_text input output)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
  file(READ ${input} text)
  string(CONFIGURE "${text}" text @ONLY)
  file(GENERATE OUTPUT ${output} CONTENT "${text}" NEWLINE_STYLE CRLF)
endfunction()

# Once every program is added: README.txt, with the list of the programs, and
# the licence.
function(write_windows_texts)
  get_property(program_summaries GLOBAL PROPERTY WINDOWS_PROGRAM_SUMMARIES)
  write_windows_text(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows/README.txt.in
                     ${PROJECT_BINARY_DIR}/README.txt)
  write_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt)
endfunction()
cmake_language(DEFER CALL write_windows_texts)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)

include(${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake)

# The zip and the installer: cmake/windows/make-packages.cmake.
set(CPACK_GENERATOR External)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${windows_version})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${DIALOGUES_VERSION}-win64)
set(CPACK_WINDOWS_RELEASE_NAME ${DIALOGUES_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY Dialogues)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${DIALOGUES_HOMEPAGE}")
set(CPACK_PACKAGE_CONTACT "${DIALOGUES_MAINTAINER}")
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/windows/make-packages.cmake)
set(CPACK_WINDOWS_SOURCE_DATE_EPOCH ${DIALOGUES_SOURCE_DATE_EPOCH})
# The same for every version, so that Windows Installer replaces an older one.
set(CPACK_WINDOWS_UPGRADE_CODE AD3DA7DE-2038-495F-95EE-DD03A468526E)
include(CPack)
