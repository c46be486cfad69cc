# SPDX-License-Identifier: MIT
# Cross-compiles for WebAssembly under WASI preview 1 (wasm32-wasi) with Debian's
# clang-14 and lld-14, its wasi-libc and its libc++ for wasm32; the `wasi`
# preset uses it. Each program becomes a command module NAME.wasm, run through
# binaryen's wasm-opt (cmake/Wasi.cmake).
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# cmake/Platform/WASI.cmake: what CMake knows of no such system.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# The headers of the C++ and C libraries; cmake/Wasi.cmake keeps every
# compilation to them and the compiler's own.
set(DIALOGUES_WASI_HEADERS /usr/include/wasm32-wasi)
foreach(header ${DIALOGUES_WASI_HEADERS}/c++/v1/cstdio ${DIALOGUES_WASI_HEADERS}/stdio.h)
  if(NOT EXISTS ${header})
    message(FATAL_ERROR "${header} is missing: install wasi-libc and libc++-14-dev-wasm32")
  endif()
endforeach()

# No library, header or package of the host is found for the target: they are
# looked for under the WASI trees alone. Programs, such as wasm-opt, are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi ${DIALOGUES_WASI_HEADERS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
