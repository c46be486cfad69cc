# SPDX-License-Identifier: MIT
# The WASI system, which CMake 3.25 does not know: statically linked command
# modules named NAME.wasm. cmake/wasm32-wasi.cmake puts this folder on the
# module path.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
