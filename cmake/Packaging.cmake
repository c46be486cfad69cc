# SPDX-License-Identifier: MIT
# The vendor every package names: the RPM package's Vendor, the maintainer of
# the Debian and RPM packages by default, the Windows installer's publisher and
# contact, and the company of the Windows programs' version resources.
set(CPACK_PACKAGE_VENDOR "Dialogues developers")
set(DIALOGUES_MAINTAINER "${CPACK_PACKAGE_VENDOR} <dialogues@example.org>" CACHE STRING
    "The packages' maintainer, as \"Name <address>\"")

# Windows and WASI builds have packages of their own.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackaging.cmake)
  return()
endif()
if(WASI)
  include(${CMAKE_CURRENT_LIST_DIR}/WasiPackaging.cmake)
  return()
endif()

# The packages of all programs with their manual pages: a Debian package
# (`cpack --preset release`, or `cpack -G DEB` in a release build tree) with
# Debian's copyright file, changelog and lintian overrides, and an RPM package
# (`cpack --preset rpm`, or `cpack -G RPM`) with the licence; and the source
# tarball of the tracked files (the target `source_tarball`). A plain
# `cmake --install` installs the programs and their pages alone; the files of
# one kind of package are the install components `debian` and `rpm`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${DIALOGUES_PACKAGE_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[
Each program asks for one to three values, does one piece of arithmetic or
makes one decision on them and writes the outcome: a four-operation
calculator, an element and a total of an arithmetic progression, the digits
of a three-digit number, comparisons of numbers, and remarks and verdicts on
grades. The dialogues are English, German or both, and work at a terminal and
through a pipe alike.]])
set(CPACK_PACKAGE_CONTACT "${DIALOGUES_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${DIALOGUES_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)
# Every package holds what a plain installation installs, and the component of
# its own kind (packaging/cpack-components.cmake).
set(CPACK_MONOLITHIC_INSTALL ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-components.cmake)

set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The members of the package's ar archive get the mode dpkg-deb gives them,
# rather than the one the umask gave the files CPack wrote.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb-member-modes.cmake)
# Folders that CPack itself makes for the staged files are rwxr-xr-x too.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/staging-folder-modes.cmake)

set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${DIALOGUES_MAINTAINER}")
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
# The spec file, without the deprecated Group, reproducible (see its comments).
set(CPACK_RPM_USER_BINARY_SPECFILE ${PROJECT_SOURCE_DIR}/packaging/dialogues.spec.in)
set(licence_folder ${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME})
set(CPACK_RPM_USER_FILELIST "%license /usr/${licence_folder}/LICENSE")
# Folders that the system owns.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/licenses)
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
# The packages' time where the caller gives no SOURCE_DATE_EPOCH: the commit's
# (packaging/cpack-components.cmake), so that cpack alone packs reproducibly.
set(CPACK_DIALOGUES_COMMIT_TIME "${DIALOGUES_COMMIT_TIME}")
include(CPack)
# CPack's source packages would pack the source folder as it lies, a build
# folder and untracked files included, with the builder's modes and times: the
# source package is the target source_tarball alone, and without CPack's source
# configuration CMake makes no target package_source.
file(REMOVE ${CPACK_SOURCE_OUTPUT_CONFIG_FILE})

# Every folder the rules below and the programs' rules install into.
include(${CMAKE_CURRENT_LIST_DIR}/InstallModes.cmake)
install_folders_with_standard_modes(
  ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1 ${licence_folder} ${CMAKE_INSTALL_DOCDIR}
  ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)

# The RPM's licence, marked as such.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${licence_folder}
        COMPONENT rpm EXCLUDE_FROM_ALL)

set(documentation ${PROJECT_BINARY_DIR}/documentation)

# The copyright file in Debian's machine-readable format, with the licence's
# text taken from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) ...\" before the licence's text")
endif()
set(copyright_holders "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text "${licence_text}")
file(CONFIGURE OUTPUT ${documentation}/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${DIALOGUES_MAINTAINER}
Source: ${DIALOGUES_HOMEPAGE}

Files: *
Copyright: ${copyright_holders}
License: Expat
 ${licence_text}
")
install(FILES ${documentation}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

# The changelogs of the packages, from CHANGELOG.md: each section
# "## VERSION (YYYY-MM-DD)" with its list becomes an entry of the Debian
# changelog, installed compressed, and of the RPM's. The newest section may be
# "## VERSION (unreleased)", the changes made since the last release: in a
# snapshot's packages it is the entry of the snapshot's own version, of its
# commit's day, for Debian's distribution UNRELEASED (cmake/Version.cmake).
set(changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
file(STRINGS ${changelog} changelog_lines)
set(debian_changelog "")
set(rpm_changelog "")
set(debian_trailer "")
set(sections_read OFF)
foreach(line IN LISTS changelog_lines)
  set(distribution unstable)
  if(NOT sections_read AND line MATCHES "^## [^ ]+ \\(unreleased\\)$")
    set(line "## ${DIALOGUES_PACKAGE_VERSION} (${DIALOGUES_SNAPSHOT_DAY})")
    set(distribution UNRELEASED)
  endif()
  if(line MATCHES "^## ([^ ]+) \\(([0-9]+)-([0-9]+)-([0-9]+)\\)$")
    set(version ${CMAKE_MATCH_1})
    set(sections_read ON)
    set(year ${CMAKE_MATCH_2})
    math(EXPR month "${CMAKE_MATCH_3}")
    math(EXPR day "${CMAKE_MATCH_4}")
    # The day of the week by Sakamoto's method, 0 for Sunday.
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    math(EXPR index "${month} - 1")
    list(GET offsets ${index} offset)
    list(GET months ${index} month_name)
    set(y ${year})
    if(month LESS 3)
      math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
    list(GET weekdays ${weekday} weekday)

    string(APPEND debian_changelog "${debian_trailer}"
           "${PROJECT_NAME} (${version}) ${distribution}; urgency=medium\n\n")
    set(debian_trailer "\n -- ${DIALOGUES_MAINTAINER}  ${weekday}, ${day} ${month_name} ${year} 00:00:00 +0000\n\n")
    if(NOT rpm_changelog STREQUAL "")
      string(APPEND rpm_changelog "\n")
    endif()
    string(APPEND rpm_changelog "* ${weekday} ${month_name} ${day} ${year} ${DIALOGUES_MAINTAINER} - ${version}-${CPACK_RPM_PACKAGE_RELEASE}\n")
  elseif(line MATCHES "^## ")
    if(NOT line MATCHES "^## [^ ]+ \\(unreleased\\)$" OR sections_read)
      message(FATAL_ERROR "CHANGELOG.md: \"${line}\" is not \"## VERSION (YYYY-MM-DD)\", "
                          "nor \"## VERSION (unreleased)\" above every other section")
    endif()
    set(sections_read ON)
  elseif(NOT debian_trailer STREQUAL "" AND line MATCHES "^- (.*)$")
    string(APPEND debian_changelog "  * ${CMAKE_MATCH_1}\n")
    string(APPEND rpm_changelog "- ${CMAKE_MATCH_1}\n")
  elseif(NOT debian_trailer STREQUAL "" AND line MATCHES "^  +(.*)$")
    string(APPEND debian_changelog "    ${CMAKE_MATCH_1}\n")
    string(APPEND rpm_changelog "  ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" debian_trailer "${debian_trailer}")
file(CONFIGURE OUTPUT ${documentation}/changelog CONTENT "${debian_changelog}${debian_trailer}" @ONLY)
file(CONFIGURE OUTPUT ${CPACK_RPM_CHANGELOG_FILE} CONTENT "${rpm_changelog}" @ONLY)

set(compressed_changelog ${documentation}/changelog.gz)
add_custom_command(OUTPUT ${compressed_changelog}
  COMMAND ${GZIP_EXECUTABLE} -9 --no-name --keep --force changelog
  WORKING_DIRECTORY ${documentation}
  DEPENDS ${documentation}/changelog
  VERBATIM)
add_custom_target(compressed_changelog ALL DEPENDS ${compressed_changelog})
install(FILES ${compressed_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

# The tags lintian gives that are deliberate, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PROJECT_NAME}
        COMPONENT debian EXCLUDE_FROM_ALL)

# The source tarball NAME-VERSION.tar.gz of the files the last commit tracks,
# with their times set to the commit's, so that it comes out the same each time.
# Whatever git archive would take from the builder's configuration is set here:
# the modes (tar.umask), the line ends (core.autocrlf, core.eol), attributes
# from outside the repository (core.attributesFile, and the system's file,
# which GIT_ATTR_NOSYSTEM skips) and the compressor (tar.tar.gz.command: gzip
# without the name and time of its input; git adds the level, -9).
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  set(source_name ${PROJECT_NAME}-${DIALOGUES_VERSION})
  add_custom_target(source_tarball
    COMMAND ${CMAKE_COMMAND} -E env GIT_ATTR_NOSYSTEM=1
            ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR}
            -c tar.umask=0022 -c core.autocrlf=false -c core.eol=lf -c core.attributesFile=/dev/null
            -c "tar.tar.gz.command=gzip -cn"
            archive --format=tar.gz -9
            --prefix=${source_name}/ --output=${PROJECT_BINARY_DIR}/${source_name}.tar.gz HEAD
    COMMENT "Packing the tracked files into ${source_name}.tar.gz"
    VERBATIM)
endif()

# Once every folder has added its programs: the list of them with their manual
# pages, one "NAME PAGE" a line, which scripts/check-package expects in the
# package; and, for the packages, stripped programs lose their .comment section,
# the versions of the tools that built them.
function(finish_dialogue_programs)
  get_property(programs GLOBAL PROPERTY DIALOGUE_PROGRAMS)
  get_property(pages GLOBAL PROPERTY DIALOGUE_MANUAL_PAGES)
  set(lines "")
  foreach(program page IN ZIP_LISTS programs pages)
    file(RELATIVE_PATH page ${PROJECT_SOURCE_DIR} ${page})
    string(APPEND lines "${program} ${page}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/dialogue-programs.txt CONTENT "${lines}" @ONLY)

  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        foreach(program ${programs})
          execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                          COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
      endif()")
  endif()
endfunction()
cmake_language(DEFER CALL finish_dialogue_programs)
