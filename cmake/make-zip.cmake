# SPDX-License-Identifier: MIT
# Packs FILES (a list of paths) into the zip ARCHIVE under the folder FOLDER,
# staged in STAGING, so that the zip is the same bytes in every build of one
# source: each file has the mode 644 and the time SOURCE_DATE_EPOCH, the
# entries are in the order of their names, without owners or extra times, and
# the folder is implied by the files' names. Run with cmake -P. Each file is
# packed by its name alone, or, with BASE set, by its path under BASE.
foreach(variable ZIP ARCHIVE FOLDER STAGING SOURCE_DATE_EPOCH FILES)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make-zip.cmake needs ${variable}")
  endif()
endforeach()

file(REMOVE_RECURSE ${STAGING})
file(MAKE_DIRECTORY ${STAGING}/${FOLDER})
set(names "")
foreach(file IN LISTS FILES)
  if(DEFINED BASE)
    file(RELATIVE_PATH name ${BASE} ${file})
    get_filename_component(subfolder ${STAGING}/${FOLDER}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${subfolder})
  else()
    get_filename_component(name ${file} NAME)
  endif()
  file(COPY_FILE ${file} ${STAGING}/${FOLDER}/${name})
  file(CHMOD ${STAGING}/${FOLDER}/${name} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
       WORLD_READ)
  list(APPEND names ${FOLDER}/${name})
endforeach()
list(SORT names)
execute_process(COMMAND touch --date=@${SOURCE_DATE_EPOCH} ${names}
                WORKING_DIRECTORY ${STAGING}
                COMMAND_ERROR_IS_FATAL ANY)

# The zip's times are local times: those of UTC.
set(ENV{TZ} UTC)
file(REMOVE ${ARCHIVE})
# -X: without owners and extra times; -D: files alone, their folders implied.
execute_process(COMMAND ${ZIP} -q -9 -X -D ${ARCHIVE} ${names}
                WORKING_DIRECTORY ${STAGING}
                COMMAND_ERROR_IS_FATAL ANY)
