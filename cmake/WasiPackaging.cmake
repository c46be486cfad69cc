# SPDX-License-Identifier: MIT
# What the WASI build packs: dialogues-VERSION-wasi.zip (the target wasi_zip),
# in the build tree, with the folder dialogues-VERSION-wasi holding every
# program's module, the runner for Node, README.txt with the list of the
# programs and LICENSE. Packaging.cmake includes this file for WASI targets.
include(${CMAKE_CURRENT_LIST_DIR}/ManualPages.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake)
find_program(ZIP_EXECUTABLE zip REQUIRED)

# Once every program is added: README.txt, with each program's summary from
# the NAME line of its manual page, and the zip's target.
function(add_wasi_zip)
  get_property(programs GLOBAL PROPERTY DIALOGUE_PROGRAMS)
  get_property(pages GLOBAL PROPERTY DIALOGUE_MANUAL_PAGES)
  set(program_summaries "")
  set(modules "")
  foreach(program page IN ZIP_LISTS programs pages)
    manual_page_summary(${program} ${page} summary)
    string(LENGTH ${program} length)
    math(EXPR padding "14 - ${length}")
    string(REPEAT " " ${padding} padding)
    string(APPEND program_summaries "\n    ${program}${padding}${summary}")
    list(APPEND modules $<TARGET_FILE:${program}>)
  endforeach()
  set(readme ${PROJECT_BINARY_DIR}/wasi-package/README.txt)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/wasi/README.txt.in ${readme} @ONLY)

  set(folder ${PROJECT_NAME}-${DIALOGUES_VERSION}-wasi)
  set(zip ${PROJECT_BINARY_DIR}/${folder}.zip)
  set(files ${modules} ${PROJECT_SOURCE_DIR}/testing/wasi-runner.mjs ${readme}
            ${PROJECT_SOURCE_DIR}/LICENSE)
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -D ZIP=${ZIP_EXECUTABLE} -D ARCHIVE=${zip} -D FOLDER=${folder}
            -D STAGING=${PROJECT_BINARY_DIR}/wasi-package/staged
            -D SOURCE_DATE_EPOCH=${DIALOGUES_SOURCE_DATE_EPOCH} "-D FILES=${files}"
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make-zip.cmake
    DEPENDS ${programs} ${files} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make-zip.cmake
    COMMENT "Packing the modules into ${folder}.zip"
    VERBATIM)
  add_custom_target(wasi_zip DEPENDS ${zip})
endfunction()
cmake_language(DEFER CALL add_wasi_zip)
