# SPDX-License-Identifier: MIT
# What the WASI build adds to each program: the module that clang links,
# NAME.wasm at the top of the build tree, is optimised for size again by
# binaryen's wasm-opt, after asyncify where DIALOGUES_ASYNCIFY asks for it.
# Programs.cmake includes this file for WASI targets.
find_program(WASM_OPT_EXECUTABLE wasm-opt REQUIRED)
option(DIALOGUES_ASYNCIFY
       "Let each program's fd_read suspend the module (binaryen's asyncify), for a browser's host"
       OFF)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# Debian's clang searches /usr/local/include and /usr/include after the WASI
# headers, where a host header would be taken without a word. So compilations
# search the compiler's own headers and those of the C++ and C libraries alone,
# in the order clang gives them; as compile options only, for the linker would
# warn that -nostdlibinc is unused.
add_compile_options(-nostdlibinc -isystem ${DIALOGUES_WASI_HEADERS}/c++/v1
                    -idirafter ${DIALOGUES_WASI_HEADERS})

# Asyncify comes first, so that -Oz shrinks what it adds; an import that is
# left out may not suspend the module.
set(wasi_optimisation -Oz --strip-debug --strip-producers --strip-target-features)
if(DIALOGUES_ASYNCIFY)
  list(PREPEND wasi_optimisation --asyncify
       --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read)
endif()

# add_wasi_program_steps(NAME): the optimisation of program NAME's module,
# in place after each link.
function(add_wasi_program_steps name)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${WASM_OPT_EXECUTABLE} ${wasi_optimisation} $<TARGET_FILE:${name}>
            -o $<TARGET_FILE:${name}>
    VERBATIM)
endfunction()
