# SPDX-License-Identifier: MIT
# Installs the packages of package-lock.json into node_modules with npm ci,
# unless npm's own record of them there (node_modules/.package-lock.json) is
# newer than package.json and package-lock.json. Every build folder of the
# site shares the source tree's node_modules, which npm ci empties first: a
# second build folder must not empty it under the tests of the first.
#
#   cmake -DNPM=NPM -P npm-packages.cmake   (in the folder of package.json)
set(installed node_modules/.package-lock.json)
if(EXISTS ${installed}
   AND NOT package.json IS_NEWER_THAN ${installed}
   AND NOT package-lock.json IS_NEWER_THAN ${installed})
  return()
endif()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
                COMMAND_ERROR_IS_FATAL ANY)
