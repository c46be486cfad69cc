# SPDX-License-Identifier: MIT
# Read by cpack once for each generator (CPACK_PROJECT_CONFIG_FILE): besides
# what a plain installation installs, the Debian package gets the install
# component `debian` (the copyright file in Debian's format, the changelog,
# lintian's overrides) and the RPM package the component `rpm` (the licence).
list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_folder)
list(GET CPACK_INSTALL_CMAKE_PROJECTS 1 project_name)
if(CPACK_GENERATOR STREQUAL "DEB")
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${build_folder} ${project_name} debian /)
elseif(CPACK_GENERATOR STREQUAL "RPM")
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${build_folder} ${project_name} rpm /)
endif()

# Without SOURCE_DATE_EPOCH from the caller, the packages take the time of the
# commit that the configuration knows (cmake/Version.cmake), as a release
# build does: the same package from each cpack of one commit.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_DIALOGUES_COMMIT_TIME)
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_DIALOGUES_COMMIT_TIME})
endif()
