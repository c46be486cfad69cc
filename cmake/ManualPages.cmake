# SPDX-License-Identifier: MIT
# What other builds than the Debian and RPM packages make of the manual pages:
# the one-line summary of a page and the page as HTML.

# manual_page_summary(NAME PAGE VARIABLE): the summary on the NAME line of
# program NAME's roff page PAGE ("NAME \- SUMMARY"), with "\-" as "-".
function(manual_page_summary name page variable)
  file(STRINGS ${page} name_line REGEX "^${name} \\\\- ")
  string(REGEX REPLACE "^${name} \\\\- " "" summary "${name_line}")
  string(REPLACE "\\-" "-" summary "${summary}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  set(${variable} "${summary}" PARENT_SCOPE)
endfunction()

# add_html_manual_page(TARGET PAGE OUTPUT [OPTION...]): the target TARGET,
# built by default, writes the roff page PAGE as HTML to OUTPUT with mandoc,
# given its output options (-O) OPTION.
function(add_html_manual_page target page output)
  find_program(MANDOC_EXECUTABLE mandoc REQUIRED)
  set(options)
  foreach(option IN LISTS ARGN)
    list(APPEND options -O ${option})
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND ${MANDOC_EXECUTABLE} -T html -W warning ${options} ${page} > ${output}
    DEPENDS ${page}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
