# SPDX-License-Identifier: MIT
# install_folders_with_standard_modes(FOLDER...): the folders, relative to the
# prefix, that an installation makes for FOLDER... (each a folder that install
# rules put files into) get mode 0755 whatever the builder's umask, in a plain
# installation and in the packages alike; folders that were there before keep
# their modes. CMake makes a folder with mkdir, whose mode the umask masks, so
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS alone gives 0700 under umask 077.
# Called before any install rule: its first rule notes which folders are
# missing, and its last, deferred to the end of the project, sets the modes of
# those made (a component's folders exist only when it is installed).
set(standard_folder_modes
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

function(install_folders_with_standard_modes)
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${standard_folder_modes} PARENT_SCOPE)
  install(CODE "
    set(made_folders \"\")
    foreach(folder ${ARGN})
      set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${folder}\")
      while(NOT IS_DIRECTORY \"\${path}\" AND NOT path STREQUAL \"\")
        list(APPEND made_folders \"\${path}\")
        get_filename_component(path \"\${path}\" DIRECTORY)
      endwhile()
    endforeach()" ALL_COMPONENTS)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL install_standard_modes_of_made_folders)
endfunction()

function(install_standard_modes_of_made_folders)
  install(CODE "
    foreach(path IN LISTS made_folders)
      if(IS_DIRECTORY \"\${path}\")
        file(CHMOD \"\${path}\" DIRECTORY_PERMISSIONS ${standard_folder_modes})
      endif()
    endforeach()" ALL_COMPONENTS)
endfunction()
