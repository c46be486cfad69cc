# SPDX-License-Identifier: MIT
# Cross-compiles for another Debian architecture with Debian's cross compiler
# g++-TRIPLET, DIALOGUES_TRIPLET naming the target (such as s390x-linux-gnu).
# Test executables and programs run here under qemu-user, with the target's
# libraries from /usr/TRIPLET; 32-bit x86 ones run directly, as this kernel runs
# them itself (and qemu-i386 hangs after fork in dynamically linked programs).
if(NOT DIALOGUES_TRIPLET)
  message(FATAL_ERROR "set DIALOGUES_TRIPLET to the target's triplet, such as s390x-linux-gnu")
endif()
# The compiler checks read this file again in projects of their own.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DIALOGUES_TRIPLET)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${DIALOGUES_TRIPLET})
set(CMAKE_CXX_COMPILER ${DIALOGUES_TRIPLET}-g++)

# Libraries and headers come from the target's tree only; programs run here.
set(CMAKE_FIND_ROOT_PATH /usr/${DIALOGUES_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
  # qemu-user names the processors as the triplets do, but for 64-bit PowerPC.
  string(REPLACE "powerpc64le" "ppc64le" emulated ${CMAKE_SYSTEM_PROCESSOR})
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${emulated} -L /usr/${DIALOGUES_TRIPLET})
endif()
