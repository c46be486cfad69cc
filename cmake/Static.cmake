# SPDX-License-Identifier: MIT
# Programs that need nothing of the machine but a Linux kernel: with
# DIALOGUES_STATIC, every executable of the build is linked statically, the C
# library included. Where the build is position-independent (the hardened
# optimised builds) and the target's C library has the start file of static
# PIE (rcrt1.o), an executable is a static PIE, whose address the kernel still
# randomises; elsewhere it is a plain static executable. The rest of the
# hardening applies as to any build.
option(DIALOGUES_STATIC "Link the executables statically: static PIE where the C library allows it" OFF)
if(NOT DIALOGUES_STATIC)
  return()
endif()
if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  message(FATAL_ERROR "DIALOGUES_STATIC links ELF executables only")
endif()

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_LINK_OPTIONS -static)
check_cxx_source_compiles("int main() {}" DIALOGUES_HAS_STATIC)
set(CMAKE_REQUIRED_FLAGS ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie -Wl,-static,-pie,--no-dynamic-linker,-z,text)
check_cxx_source_compiles("int main() {}" DIALOGUES_HAS_STATIC_PIE)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT DIALOGUES_HAS_STATIC)
  message(FATAL_ERROR "DIALOGUES_STATIC needs the static C library (libc.a) of the target")
endif()

if(DIALOGUES_HAS_STATIC_PIE AND CMAKE_POSITION_INDEPENDENT_CODE)
  # CMake links each position-independent executable with these options, in
  # place of -pie, which would undo -static-pie.
  # The linker options are those that GCC gives for -static-pie where it links
  # one: GCC 12 for 32-bit ARM takes the start files of a static PIE but links
  # a dynamic one, with glibc's loader as its interpreter.
  set(CMAKE_CXX_LINK_OPTIONS_PIE ${CMAKE_CXX_COMPILE_OPTIONS_PIE} -static-pie
      -Wl,-static,-pie,--no-dynamic-linker,-z,text)
else()
  # GCC links no PIE with -static, whatever -pie says.
  add_link_options(-static)
endif()

# musl's static start-up, unlike glibc's, leaves the relocated segment that the
# linker marks for read-only relocations (RELRO) writable: each program gets
# the constructor that makes it read-only (cmake/musl/relro.cpp).
if(DIALOGUES_MUSL)
  add_library(dialogues_musl_relro OBJECT ${CMAKE_CURRENT_LIST_DIR}/musl/relro.cpp)
  target_link_libraries(dialogues_musl_relro PRIVATE dialogues_product_settings)
  link_libraries(dialogues_musl_relro)
endif()
