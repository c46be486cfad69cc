# SPDX-License-Identifier: MIT
# The GoogleTest tests of the build, each writing its report into the build's
# test-reports/ folder, where scripts/check-skipped reads which were skipped
# and why: ctest counts a skipped test as passed. The first test of every
# ctest run that runs one of them empties the folder; the last fails the run
# on any skip where the build's tests have all they need: no emulator and no
# coverage counts (testing/check-no-skips tells the rest).
set(DIALOGUES_TEST_REPORTS ${PROJECT_BINARY_DIR}/test-reports)

# discover_tests(TARGET [PROPERTY VALUE]...): the tests of the GoogleTest
# executable TARGET, listed as they run, with these properties.
function(discover_tests target)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST XML_OUTPUT_DIR ${DIALOGUES_TEST_REPORTS}
                       PROPERTIES FIXTURES_REQUIRED test_reports ${ARGN})
endfunction()

add_test(NAME test_reports_emptied COMMAND ${CMAKE_COMMAND} -E rm -rf ${DIALOGUES_TEST_REPORTS})
set_tests_properties(test_reports_emptied PROPERTIES FIXTURES_SETUP test_reports)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND NOT DIALOGUES_COVERAGE)
  add_test(NAME no_test_skipped
           COMMAND bash ${PROJECT_SOURCE_DIR}/testing/check-no-skips ${PROJECT_BINARY_DIR})
  set_tests_properties(no_test_skipped PROPERTIES FIXTURES_CLEANUP test_reports)
endif()
