# SPDX-License-Identifier: MIT
# Preprocessor flags from the environment, and the hardening of every build for
# ELF targets, whatever its build type (distributions configure with none, or
# "None", and flags of their own): a stack protector, stack clash protection,
# control-flow protection where the target has it, position independence, full
# RELRO and immediate binding; and fortified C library calls where the build
# optimises, as they need (not in a Debug build, which keeps -O0 for the
# debugger).
#
# The hardening goes in front of the user's flags, so that CPPFLAGS, CXXFLAGS
# and LDFLAGS can still override any part of it.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

# CMake takes CXXFLAGS and LDFLAGS from the environment at the first
# configuration, but not CPPFLAGS: take those the same way.
set(DIALOGUES_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING
    "C preprocessor flags for every compilation, taken from CPPFLAGS at the first configuration")
option(DIALOGUES_HARDENING "Harden the builds of ELF targets" ON)

set(hardening_compile_flags "")
set(hardening_link_flags "")
if(DIALOGUES_HARDENING AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  set(user_flags "${DIALOGUES_CPPFLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
  # A _FORTIFY_SOURCE of the user's own replaces ours rather than redefining it.
  if(user_flags MATCHES "(^| )-O([1-9sgz]|fast)?( |$)" AND NOT user_flags MATCHES "_FORTIFY_SOURCE")
    list(APPEND hardening_compile_flags -D_FORTIFY_SOURCE=2)
  endif()
  list(APPEND hardening_compile_flags -fstack-protector-strong)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "DIALOGUES_HAS${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(${supported})
      list(APPEND hardening_compile_flags ${flag})
    endif()
  endforeach()
  list(APPEND hardening_link_flags -Wl,-z,relro,-z,now)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  check_pie_supported()
endif()
list(JOIN hardening_compile_flags " " hardening_compile_flags)
list(JOIN hardening_link_flags " " hardening_link_flags)
string(STRIP "${hardening_compile_flags} ${DIALOGUES_CPPFLAGS} ${CMAKE_CXX_FLAGS}" CMAKE_CXX_FLAGS)
string(STRIP "${hardening_link_flags} ${CMAKE_EXE_LINKER_FLAGS}" CMAKE_EXE_LINKER_FLAGS)

# bench/count-instructions builds the C versions of the dialogues with the same
# hardening, read from here.
set(DIALOGUES_HARDENING_FLAGS "${hardening_compile_flags} ${hardening_link_flags}" CACHE INTERNAL
    "The hardening flags of this build, compilation and linking")
