# SPDX-License-Identifier: MIT
# Run by cpack after it makes a package (CPACK_POST_BUILD_SCRIPTS). CPack's
# Debian generator writes debian-binary, control.tar.gz and data.tar.gz and
# gives each member of the package's ar archive the mode its file got from the
# builder's umask; this sets the mode of each to 100644, as dpkg-deb writes it,
# in place. A member's header is 60 bytes: its name (16), time (12), owner (6),
# group (6), mode (8), size (10) and "`\n"; its data follows, padded to an even
# length.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(READ ${package} magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  set(mode_file ${package}.mode)
  file(WRITE ${mode_file} "100644  ")
  file(SIZE ${package} package_size)
  set(header 8)
  while(header LESS package_size)
    file(READ ${package} member OFFSET ${header} LIMIT 60)
    string(LENGTH "${member}" length)
    if(NOT length EQUAL 60 OR NOT member MATCHES "`\n$")
      message(FATAL_ERROR "${package} has no ar member header at byte ${header}")
    endif()
    string(SUBSTRING "${member}" 48 10 size)
    string(STRIP "${size}" size)
    math(EXPR mode_at "${header} + 40")
    execute_process(COMMAND dd of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
                    INPUT_FILE ${mode_file}
                    COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR header "${header} + 60 + ${size} + ${size} % 2")
  endwhile()
  file(REMOVE ${mode_file})
endforeach()
