# SPDX-License-Identifier: MIT
# cmake -D FOLDER=... -D ZIP=.../NAME.zip -D ZIP_EXECUTABLE=zip -D SOURCE_DATE_EPOCH=...
#       -P make-zip.cmake
# Packs the files of FOLDER into ZIP under the folder NAME, as the same bytes in
# every build: the files are copied to a staging folder NAME, each readable by
# all and writable by its owner alone and with the time SOURCE_DATE_EPOCH, and
# zipped in the order of their names, without owners or extra times.
get_filename_component(name ${ZIP} NAME_WLE)
get_filename_component(staging ${ZIP} DIRECTORY)
set(staging ${staging}/${name}.staging)
file(REMOVE_RECURSE ${staging} ${ZIP})

file(GLOB_RECURSE files RELATIVE ${FOLDER} ${FOLDER}/*)
list(SORT files)
foreach(file IN LISTS files)
  get_filename_component(folder ${staging}/${name}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${FOLDER}/${file} ${staging}/${name}/${file} ONLY_IF_DIFFERENT)
  file(CHMOD ${staging}/${name}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
file(GLOB_RECURSE staged LIST_DIRECTORIES true ${staging}/${name}/*)
set(ENV{TZ} UTC)
execute_process(COMMAND touch --no-dereference --date=@${SOURCE_DATE_EPOCH} ${staging}/${name} ${staged}
                COMMAND_ERROR_IS_FATAL ANY)

list(TRANSFORM files PREPEND ${name}/)
# -X: without owners and extra times; -D: files alone, their folders implied.
execute_process(COMMAND ${ZIP_EXECUTABLE} -q -9 -X -D ${ZIP} ${files}
                WORKING_DIRECTORY ${staging}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${staging})
