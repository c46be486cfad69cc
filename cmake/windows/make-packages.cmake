# SPDX-License-Identifier: MIT
# CPack's External generator runs this on the staged files, the folder
# NAME-VERSION-win64, and it makes both Windows packages of them:
# - NAME-VERSION-win64.zip, the folder as it is;
# - NAME-VERSION-win64.msi, an installer for Windows Installer that puts the
#   folder's contents under Program Files and appends that folder to the
#   user's PATH. wixl builds it from dialogues.wxs.in, with a component for
#   each staged file; msibuild then adds the PATH entry, which wixl cannot
#   express.
# Both are the same bytes in every build of one source: every file has the
# time of the source, the zip lists them in order and without owners, wixl
# runs at that time, which it writes into the installer, and the installer's
# GUIDs are derived from the upgrade code, the product's from the version and
# the package's from what it holds.
find_program(ZIP zip REQUIRED)
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
find_program(FAKETIME faketime REQUIRED)

set(staged ${CPACK_TEMPORARY_DIRECTORY})
set(packages ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME})
set(ENV{TZ} UTC)

file(GLOB_RECURSE files RELATIVE ${staged} ${staged}/*)
list(SORT files)
file(GLOB_RECURSE files_and_folders LIST_DIRECTORIES true ${staged}/*)
execute_process(COMMAND touch --no-dereference --date=@${CPACK_WINDOWS_SOURCE_DATE_EPOCH}
                        ${staged} ${files_and_folders}
                COMMAND_ERROR_IS_FATAL ANY)

list(TRANSFORM files PREPEND ${CPACK_PACKAGE_FILE_NAME}/ OUTPUT_VARIABLE archived)
file(REMOVE ${packages}.zip)
# -X: without owners and extra times; -D: files alone, their folders implied.
execute_process(COMMAND ${ZIP} -q -9 -X -D ${packages}.zip ${archived}
                WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}
                COMMAND_ERROR_IS_FATAL ANY)

function(derive_guid variable name)
  string(UUID guid NAMESPACE ${CPACK_WINDOWS_UPGRADE_CODE} NAME "${name}" TYPE SHA1 UPPER)
  set(${variable} ${guid} PARENT_SCOPE)
endfunction()

# The elements of the staged folder FOLDER ("" for the top, else ending in
# "/"), in folder_elements: a component for each file, and a Directory
# element for each folder. The components' ids are appended to the global
# property INSTALLER_COMPONENTS.
function(describe_folder folder indent)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${staged} ${staged}/${folder}*)
  list(SORT entries)
  set(elements "")
  foreach(entry IN LISTS entries)
    string(MAKE_C_IDENTIFIER ${entry} id)
    get_filename_component(entry_name ${entry} NAME)
    if(IS_DIRECTORY ${staged}/${entry})
      describe_folder(${entry}/ "${indent}  ")
      string(APPEND elements "${indent}<Directory Id=\"${id}\" Name=\"${entry_name}\">\n"
                             "${folder_elements}${indent}</Directory>\n")
    else()
      string(APPEND elements
             "${indent}<Component Id=\"${id}\" Guid=\"*\">\n"
             "${indent}  <File Id=\"${id}\" Name=\"${entry_name}\" Source=\"${entry}\" KeyPath=\"yes\"/>\n"
             "${indent}</Component>\n")
      set_property(GLOBAL APPEND PROPERTY INSTALLER_COMPONENTS ${id})
    endif()
  endforeach()
  set(folder_elements "${elements}" PARENT_SCOPE)
endfunction()

describe_folder("" "          ")
get_property(components GLOBAL PROPERTY INSTALLER_COMPONENTS)
set(component_references "")
foreach(id IN LISTS components)
  string(APPEND component_references "      <ComponentRef Id=\"${id}\"/>\n")
endforeach()
derive_guid(product_code "product ${CPACK_PACKAGE_VERSION}")
derive_guid(path_component_code "component ProgramsOnPath")
configure_file(${CMAKE_CURRENT_LIST_DIR}/dialogues.wxs.in ${packages}.wxs @ONLY)

set(ENV{SOURCE_DATE_EPOCH} ${CPACK_WINDOWS_SOURCE_DATE_EPOCH})
string(TIMESTAMP source_time "%Y-%m-%d %H:%M:%S" UTC)
execute_process(COMMAND ${FAKETIME} -f ${source_time}
                        ${WIXL} --arch x64 --output ${packages}.msi ${packages}.wxs
                WORKING_DIRECTORY ${staged}
                COMMAND_ERROR_IS_FATAL ANY)

# The user's PATH, not the system's (no "*" before the name), gets the folder
# appended ("[~];") at installation ("=") and taken out at uninstallation ("-").
execute_process(COMMAND ${MSIBUILD} ${packages}.msi
  -q "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
  -q "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('ProgramsOnPath', '=-PATH', '[~];[INSTALLDIR]', 'ProgramsOnPath')"
  -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
  -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)"
  COMMAND_ERROR_IS_FATAL ANY)

# The package code, which wixl draws at random, from what the package holds.
file(SHA256 ${packages}.wxs contents)
foreach(file IN LISTS files)
  file(SHA256 ${staged}/${file} hash)
  string(APPEND contents "\n${file} ${hash}")
endforeach()
derive_guid(package_code "package ${contents}")
execute_process(COMMAND ${MSIBUILD} ${packages}.msi
  -s "${CPACK_PACKAGE_INSTALL_DIRECTORY} ${CPACK_PACKAGE_VERSION}" "${CPACK_PACKAGE_VENDOR}" "x64;1033" "{${package_code}}"
  COMMAND_ERROR_IS_FATAL ANY)

set(CPACK_EXTERNAL_BUILT_PACKAGES ${packages}.zip ${packages}.msi)
