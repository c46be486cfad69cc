# SPDX-License-Identifier: MIT
# The portable programs' toolchain: Debian's g++-TRIPLET of cmake/debian-cross.cmake,
# DIALOGUES_ARCHITECTURE naming the target, compiling and linking against musl's
# headers and static C library (Debian's musl-dev:ARCHITECTURE) in place of
# glibc's, for every target that has a musl triplet in cmake/architectures.txt;
# elsewhere (riscv64, for which Debian 12 has no musl) the programs stay linked
# with glibc.
#
# Nothing of the system is patched, and the compiler is the glibc target's own;
# the C++ standard library's headers and musl's meet as follows.
# - -nostdinc drops every directory the compiler searches by itself: glibc's
#   headers, and with them the C++ library's and the compiler's own. The
#   directories are then named again, as system directories, in the compiler's
#   order with glibc's replaced: the C++ library's first, whose <cstdlib> and
#   the like include the C header of the same name with #include_next, that is
#   from the directories that follow; then musl's, which defines every C and
#   POSIX type and header itself (as musl-gcc puts it); then the compiler's,
#   for what only the compiler has, such as <emmintrin.h>.
# - The C++ library's headers are configured for glibc (bits/c++config.h,
#   os_defines.h). That holds for the header templates the programs use, which
#   take from the C library only functions and types of the C and POSIX
#   standards, and musl has those. It breaks for what the C++ library builds on
#   glibc's internals, such as its locales, which <string>, <iostream> and
#   <locale> include: a program including them fails to compile.
# - The link names no C++ library (-nodefaultlibs): only musl's libc.a and the
#   compiler's libgcc.a, with musl's start files found first (-B). A program
#   that uses anything of the C++ run-time library (operator new, exceptions,
#   std::string's out-of-line members) fails to link with an undefined
#   reference instead of taking glibc-built code.
# - The linker is lld wherever lld links the target (all but s390x, which lld
#   14 cannot link): the column of cmake/architectures.txt. GNU ld 2.40 ends
#   the read-only relocations on the largest page size of the target, 64 KiB
#   on arm64 and ppc64el, and pads the file up to that boundary, about 34 KB
#   of zeros in a 31 KB program; lld places each segment on pages of its
#   own in memory but packs them in the file, and ends the relocations on
#   4 KiB, the rest of the page becoming read-only with them at start
#   (cmake/musl/relro_pages.hpp). GCC finds lld as ld.lld in a folder of the
#   build, named with -B, since a cross compiler looks for its linker nowhere
#   else.
# - Hardening: musl's libc.a is built neither with control-flow protection nor
#   for _FORTIFY_SOURCE, which its headers ignore; the stack protector's canary
#   is where the glibc target's compiler reads it, as musl places it for GCC.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

if(DIALOGUES_MUSL_TRIPLET STREQUAL "-")
  return()
endif()
set(musl_headers /usr/include/${DIALOGUES_MUSL_TRIPLET})
set(musl_libraries /usr/lib/${DIALOGUES_MUSL_TRIPLET})
if(NOT EXISTS ${musl_libraries}/libc.a OR NOT EXISTS ${musl_headers}/stdlib.h)
  message(FATAL_ERROR "the portable programs of ${DIALOGUES_ARCHITECTURE} need musl: install it with "
                      "bash scripts/install-dependencies musl-dev:${DIALOGUES_ARCHITECTURE}")
endif()

# The compiler's own search list, of which the C++ library's directories are
# those before the compiler's include folder.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null
                OUTPUT_QUIET ERROR_VARIABLE search COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                OUTPUT_VARIABLE compiler_headers OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(REAL_PATH ${compiler_headers} compiler_headers)
string(REGEX REPLACE ".*#include <...> search starts here:\n(.*)End of search list.*" "\\1" search "${search}")
string(REGEX REPLACE "[ \n]+" ";" search "${search}")
set(cxx_headers)
foreach(folder IN LISTS search)
  if(folder)
    file(REAL_PATH ${folder} folder)
    if(folder STREQUAL compiler_headers)
      break()
    endif()
    list(APPEND cxx_headers ${folder})
  endif()
endforeach()
if(NOT cxx_headers)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} names no C++ library headers before ${compiler_headers}")
endif()

set(linker_options)
if(DIALOGUES_MUSL_LINKER STREQUAL "lld")
  find_program(DIALOGUES_LLD ld.lld)
  if(NOT DIALOGUES_LLD)
    message(FATAL_ERROR "the portable programs of ${DIALOGUES_ARCHITECTURE} are linked with lld: install it "
                        "with bash scripts/install-dependencies lld")
  endif()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/lld)
  file(CREATE_LINK ${DIALOGUES_LLD} ${CMAKE_BINARY_DIR}/lld/ld.lld SYMBOLIC)
  set(linker_options "\"-B${CMAKE_BINARY_DIR}/lld/\" -fuse-ld=lld")
endif()

# cmake/Static.cmake adds what musl's start-up lacks.
set(DIALOGUES_MUSL ON)

# In the rules themselves, so that no CXXFLAGS, LDFLAGS or CMAKE_CXX_FLAGS of a
# user's can drop them. The C++ library's os_defines.h asks glibc's version
# with __GLIBC_PREREQ; answered as for a recent glibc, it makes no claim on
# the C library but that the C standard's gets and the old isinf and isnan
# are gone, as they are from musl.
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${cxx_headers} ${musl_headers} ${compiler_headers})
set(CMAKE_CXX_COMPILE_OBJECT
    "<CMAKE_CXX_COMPILER> -nostdinc '-D__GLIBC_PREREQ(major,minor)=1' <DEFINES> <INCLUDES> <FLAGS> -o <OBJECT> -c <SOURCE>")
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> ${linker_options} -nodefaultlibs -B${musl_libraries}/ -L${musl_libraries} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> -Wl,--start-group -lc -lgcc -Wl,--end-group")
