# SPDX-License-Identifier: MIT
# Compiler settings of every target of the project.
add_library(dialogues_settings INTERFACE)
target_compile_options(dialogues_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
  $<$<BOOL:${DIALOGUES_WARNINGS_AS_ERRORS}>:-Werror>)

# The product code needs neither exceptions nor run-time type information, and
# so no C++ run-time library at run time: a program loads the C library alone.
add_library(dialogues_product_settings INTERFACE)
target_link_libraries(dialogues_product_settings INTERFACE dialogues_settings)
target_compile_options(dialogues_product_settings INTERFACE -fno-exceptions -fno-rtti)
# Nor do its byte loops become calls of the C library's string functions
# (console/bytes.hpp says why).
target_compile_options(dialogues_product_settings INTERFACE
  $<$<CXX_COMPILER_ID:GNU>:-fno-tree-loop-distribute-patterns>)

find_program(GZIP_EXECUTABLE gzip REQUIRED)
if(WASI)
  include(${CMAKE_CURRENT_LIST_DIR}/Wasi.cmake)
endif()

# The x87 unit of 32-bit x86 without SSE2 evaluates double arithmetic with a
# 64-bit significand and rounds it again when it is stored, which can change a
# result's last bit, and so a printed digit. GCC's -mpc64 at link time sets the
# x87 precision control to double before main: each operation then rounds once,
# to double, as on every other target. The programs' operands are floats, so no
# result leaves the range of double, whose exponents the x87 unit exceeds.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
#include <cfloat>
#if FLT_EVAL_METHOD != 2
#error float and double arithmetic are not evaluated as long double
#endif
int main() {}
]] DIALOGUES_X87_ARITHMETIC)
if(DIALOGUES_X87_ARITHMETIC AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "double arithmetic on x87 rounds as elsewhere only with GCC's -mpc64")
endif()

# With DIALOGUES_INSTALLED_PROGRAMS naming a folder, such as /usr/bin, the build
# makes no program and the dialogue tests run the programs in that folder: the
# tests of installed programs, as a distribution runs them on its package.
set(DIALOGUES_INSTALLED_PROGRAMS "" CACHE PATH
    "Build no program; the dialogue tests run the programs in this folder")

# add_dialogue_program(FOLDER/NAME): the program NAME of its own, from
# FOLDER/NAME.cpp on the console layer, installed with its manual page
# FOLDER/NAME.1, compressed as Debian installs manual pages. Its files are
# built in FOLDER of the build tree, unless the build puts every program in one
# folder.
function(add_dialogue_program program_path)
  if(DIALOGUES_INSTALLED_PROGRAMS)
    return()
  endif()
  cmake_path(GET program_path FILENAME name)
  cmake_path(GET program_path PARENT_PATH folder)
  set(source ${PROJECT_SOURCE_DIR}/${program_path}.cpp)
  set(page ${PROJECT_SOURCE_DIR}/${program_path}.1)
  foreach(file ${source} ${page})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "programs.txt names ${program_path}, which has no ${file}")
    endif()
  endforeach()
  set(binary_folder ${PROJECT_BINARY_DIR}/${folder})
  add_executable(${name} ${source} ${PROJECT_SOURCE_DIR}/console/program_name.cpp)
  if(NOT CMAKE_RUNTIME_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${binary_folder})
  endif()
  target_compile_definitions(${name} PRIVATE CONSOLE_PROGRAM_NAME="${name}")
  target_link_libraries(${name} PRIVATE console dialogues_product_settings)
  # A WebAssembly module links no shared libraries, and wasm-ld has no --as-needed.
  target_link_options(${name} PRIVATE $<$<NOT:$<BOOL:${WASI}>>:LINKER:--as-needed> $<$<BOOL:${DIALOGUES_X87_ARITHMETIC}>:-mpc64>)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(WASI)
    add_wasi_program_steps(${name})
  endif()
  if(WIN32)
    # No roff for Windows users: cmake/WindowsPackaging.cmake.
    add_windows_program_files(${name} ${page})
    return()
  endif()

  set(compressed_page ${binary_folder}/${name}.1.gz)
  add_custom_command(OUTPUT ${compressed_page}
    COMMAND ${CMAKE_COMMAND} -E copy ${page} ${name}.1
    COMMAND ${GZIP_EXECUTABLE} -9 --no-name --force ${name}.1
    DEPENDS ${page}
    WORKING_DIRECTORY ${binary_folder}
    VERBATIM)
  add_custom_target(${name}_manual_page ALL DEPENDS ${compressed_page})
  install(FILES ${compressed_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set_property(GLOBAL APPEND PROPERTY DIALOGUE_PROGRAMS ${name})
  set_property(GLOBAL APPEND PROPERTY DIALOGUE_MANUAL_PAGES ${page})
  set_property(GLOBAL APPEND PROPERTY DIALOGUE_SOURCES ${program_path}.cpp)
endfunction()

# add_imports_test(FOLDER/NAME): the check of what NAME imports. Its dialogue
# tests, with the label "dialogue", are registered from its table
# FOLDER/NAME_dialogues.json by testing/program_tests.cpp.
function(add_imports_test program_path)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_path(GET program_path FILENAME program)
  # No run opens, stats or controls a descriptor: the program imports nothing
  # that could (a coverage build's counters are written with stdio). A property
  # of the build, so not checked again for installed programs, which may be
  # statically linked and import nothing.
  if(NOT DIALOGUES_COVERAGE AND NOT DIALOGUES_INSTALLED_PROGRAMS)
    add_test(NAME ${program}_imports
             COMMAND bash ${PROJECT_SOURCE_DIR}/testing/check-imports ${CMAKE_NM} $<TARGET_FILE:${program}>)
  endif()
endfunction()
