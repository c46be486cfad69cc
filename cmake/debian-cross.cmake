# SPDX-License-Identifier: MIT
# Builds for a Debian architecture with Debian's compiler g++-TRIPLET,
# DIALOGUES_ARCHITECTURE naming the target by its Debian name (such as s390x);
# cmake/architectures.txt gives its triplet, the qemu-user processor that runs
# its programs here, its musl triplet (DIALOGUES_MUSL_TRIPLET, "-" for none)
# and the musl programs' linker (DIALOGUES_MUSL_LINKER), for
# cmake/portable.cmake. Test executables and programs of a foreign target run
# under qemu-user, with the target's libraries from /usr/TRIPLET; those of
# amd64 and i386 run directly, as this kernel runs them itself.
set(architectures ${CMAKE_CURRENT_LIST_DIR}/architectures.txt)
file(STRINGS ${architectures} rows REGEX "^[a-z0-9]+ ")
set(known)
foreach(row IN LISTS rows)
  string(REGEX REPLACE " +" ";" row "${row}")
  list(GET row 0 name)
  list(APPEND known ${name})
  if(name STREQUAL "${DIALOGUES_ARCHITECTURE}")
    list(GET row 1 DIALOGUES_TRIPLET)
    list(GET row 2 emulated)
    list(GET row 3 DIALOGUES_MUSL_TRIPLET)
    list(GET row 4 DIALOGUES_MUSL_LINKER)
  endif()
endforeach()
if(NOT DIALOGUES_TRIPLET)
  list(JOIN known ", " known)
  message(FATAL_ERROR "set DIALOGUES_ARCHITECTURE to one of ${known}, not \"${DIALOGUES_ARCHITECTURE}\"")
endif()
# The compiler checks read this file again in projects of their own.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DIALOGUES_ARCHITECTURE)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${DIALOGUES_TRIPLET})
set(CMAKE_CXX_COMPILER ${DIALOGUES_TRIPLET}-g++)

# Libraries and headers come from the target's tree only; programs run here.
set(CMAKE_FIND_ROOT_PATH /usr/${DIALOGUES_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT emulated STREQUAL "-")
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${emulated} -L /usr/${DIALOGUES_TRIPLET})
endif()
