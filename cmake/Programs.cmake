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

# add_dialogue_program(NAME SOURCE): one program of its own, on the console layer.
function(add_dialogue_program name source)
  add_executable(${name} ${source} ${PROJECT_SOURCE_DIR}/console/program_name.cpp)
  target_compile_definitions(${name} PRIVATE CONSOLE_PROGRAM_NAME="${name}")
  target_link_libraries(${name} PRIVATE console dialogues_product_settings)
  target_link_options(${name} PRIVATE LINKER:--as-needed)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# add_dialogue_test(PROGRAM SOURCE): the dialogue tests of PROGRAM, which run its
# built executable; they carry the label "dialogue".
function(add_dialogue_test program source)
  if(NOT DIALOGUES_TESTS)
    return()
  endif()
  add_executable(${program}_test ${source})
  target_compile_definitions(${program}_test PRIVATE PROGRAM_PATH="$<TARGET_FILE:${program}>")
  target_link_libraries(${program}_test PRIVATE dialogue_testing dialogues_settings GTest::gtest_main)
  add_dependencies(${program}_test ${program})
  gtest_discover_tests(${program}_test DISCOVERY_MODE PRE_TEST PROPERTIES LABELS dialogue)
endfunction()
