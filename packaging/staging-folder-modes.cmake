# SPDX-License-Identifier: MIT
# Run by cpack once it has installed a package's files into its staging folder
# (CPACK_PRE_BUILD_SCRIPTS). CPack makes that folder and the prefix in it
# before the install rules run, with modes the builder's umask masks; every
# folder of a package is rwxr-xr-x, so this gives each folder there, the
# staging folder included, mode 0755.
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(APPEND folders "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
