# SPDX-License-Identifier: MIT
# CPack's External generator runs this on the staged files, the folder
# NAME-VERSION-win64, and it makes both Windows packages of them:
# - NAME-VERSION-win64.zip, the folder as it is;
# - NAME-VERSION-win64.msi, an installer for Windows Installer that puts the
#   folder's contents under Program Files for all users and puts that
#   folder on the system's PATH. wixl builds it from dialogues.wxs.in, with a
#   64-bit component for each staged file; msibuild then adds what wixl cannot
#   express: the user interface, the PATH entry, the programs' versions in
#   the File table, and the upgrade of a product of the same version.
# Both are the same bytes in every build of one source: every file has the
# time of the source, the zip lists them in order and without owners, wixl
# runs at that time, which it writes into the installer, and the installer's
# GUIDs are derived from the upgrade code, the product's from the version (a
# snapshot's whole name, VERSION-gitYYYYMMDD.COMMIT) and
# the package's from what it holds.
#
# With DIALOGUES_AUTHENTICODE_KEY and DIALOGUES_AUTHENTICODE_CERT in the
# environment, the private key and its certificate (chain, PEM), osslsigncode
# gives each program an Authenticode signature before it is packed, and the
# installer one once it is made: SHA-256, the product's name and home page, and
# the time of the source as the signing time, so that one RSA key gives the same
# bytes in every build (its PKCS #1 v1.5 signatures hold nothing random; an
# ECDSA signature differs at each run). The key is a PEM file, or a PKCS #11 URI
# ("pkcs11:token=...;object=...") of a key on a hardware token or in a cloud
# service, reached through the PKCS #11 module DIALOGUES_AUTHENTICODE_PKCS11_MODULE
# and OpenSSL's pkcs11 engine. DIALOGUES_AUTHENTICODE_PASSWORD_FILE names a file
# holding the key file's passphrase or the token's PIN.
# DIALOGUES_AUTHENTICODE_TIMESTAMP, the URL of an RFC 3161 timestamp authority,
# adds its countersignature, which holds the authority's time, and so differs
# at each run.
find_program(ZIP zip REQUIRED)
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
find_program(FAKETIME faketime REQUIRED)

set(staged ${CPACK_TEMPORARY_DIRECTORY})
set(packages ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME})
set(ENV{TZ} UTC)

set(authenticode_key "$ENV{DIALOGUES_AUTHENTICODE_KEY}")
set(authenticode_certificate "$ENV{DIALOGUES_AUTHENTICODE_CERT}")
if((authenticode_key STREQUAL "") AND NOT (authenticode_certificate STREQUAL ""))
  message(FATAL_ERROR "DIALOGUES_AUTHENTICODE_CERT is set, DIALOGUES_AUTHENTICODE_KEY is not")
elseif(NOT (authenticode_key STREQUAL "") AND (authenticode_certificate STREQUAL ""))
  message(FATAL_ERROR "DIALOGUES_AUTHENTICODE_KEY is set, DIALOGUES_AUTHENTICODE_CERT is not")
elseif(NOT authenticode_key STREQUAL "")
  find_program(OSSLSIGNCODE osslsigncode REQUIRED)
endif()
# A URI's ";" stays in the one argument.
string(REPLACE ";" "\\;" escaped_key "${authenticode_key}")
set(authenticode_key_options -key "${escaped_key}")
set(pkcs11_module "$ENV{DIALOGUES_AUTHENTICODE_PKCS11_MODULE}")
if(authenticode_key MATCHES "^pkcs11:")
  if(NOT EXISTS "${pkcs11_module}")
    message(FATAL_ERROR "DIALOGUES_AUTHENTICODE_KEY is a PKCS #11 URI: DIALOGUES_AUTHENTICODE_PKCS11_MODULE "
                        "must name the token's PKCS #11 module, not \"${pkcs11_module}\"")
  endif()
  list(PREPEND authenticode_key_options -pkcs11module ${pkcs11_module})
elseif(NOT pkcs11_module STREQUAL "")
  message(FATAL_ERROR "DIALOGUES_AUTHENTICODE_PKCS11_MODULE is set, but DIALOGUES_AUTHENTICODE_KEY "
                      "is no PKCS #11 URI (pkcs11:...)")
endif()
if(NOT "$ENV{DIALOGUES_AUTHENTICODE_PASSWORD_FILE}" STREQUAL "")
  list(APPEND authenticode_key_options -readpass $ENV{DIALOGUES_AUTHENTICODE_PASSWORD_FILE})
endif()

# sign(FILE): FILE signed in place, when a key is given.
function(sign file)
  if(authenticode_key STREQUAL "")
    return()
  endif()
  set(timestamp "")
  if(NOT "$ENV{DIALOGUES_AUTHENTICODE_TIMESTAMP}" STREQUAL "")
    set(timestamp -ts "$ENV{DIALOGUES_AUTHENTICODE_TIMESTAMP}")
  endif()
  file(REMOVE ${file}.signed)
  execute_process(COMMAND ${OSSLSIGNCODE} sign ${authenticode_key_options}
                          -certs ${authenticode_certificate} -h sha256
                          -n ${CPACK_PACKAGE_INSTALL_DIRECTORY} -i ${CPACK_PACKAGE_HOMEPAGE_URL}
                          -time ${CPACK_WINDOWS_SOURCE_DATE_EPOCH} ${timestamp}
                          -in ${file} -out ${file}.signed
                  OUTPUT_QUIET
                  COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME ${file}.signed ${file})
endfunction()

file(GLOB_RECURSE files RELATIVE ${staged} ${staged}/*)
list(SORT files)
foreach(file IN LISTS files)
  if(file MATCHES "\\.exe$")
    sign(${staged}/${file})
  endif()
endforeach()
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
             "${indent}<Component Id=\"${id}\" Guid=\"*\" Win64=\"yes\">\n"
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
# The maintainer, "Name <address>", as the value of an XML attribute.
string(REPLACE "&" "&amp;" contact "${CPACK_PACKAGE_CONTACT}")
string(REPLACE "<" "&lt;" contact "${contact}")
string(REPLACE ">" "&gt;" contact "${contact}")
string(REPLACE "\"" "&quot;" contact "${contact}")
derive_guid(product_code "product ${CPACK_WINDOWS_RELEASE_NAME}")
derive_guid(path_component_code "component ProgramsOnPath")
configure_file(${CMAKE_CURRENT_LIST_DIR}/dialogues.wxs.in ${packages}.wxs @ONLY)

set(ENV{SOURCE_DATE_EPOCH} ${CPACK_WINDOWS_SOURCE_DATE_EPOCH})
string(TIMESTAMP source_time "%Y-%m-%d %H:%M:%S" UTC)
execute_process(COMMAND ${FAKETIME} -f ${source_time}
                        ${WIXL} --arch x64 --output ${packages}.msi ${packages}.wxs
                WORKING_DIRECTORY ${staged}
                COMMAND_ERROR_IS_FATAL ANY)

# executable_version(VARIABLE LANGUAGE FILE): the file version of the version
# resource of the program FILE, as "A.B.C.D", and the language of its first
# translation, as a number. Windows Installer compares these with an installed
# file's to decide whether to replace it. The fixed part of the resource
# begins with its signature, 0xFEEF04BD, and a structure version; the file
# version follows as two 32-bit words, little-endian, each of two 16-bit halves.
# The translation, a language and a code page of 16 bits each, ends the
# resource, after the name "Translation" in UTF-16 and its padding.
function(executable_version variable language file)
  file(READ ${file} bytes HEX)
  string(FIND "${bytes}" "bd04effe00000100" fixed)
  math(EXPR aligned "${fixed} % 2")
  # "Translation" in UTF-16, its terminating zero and the padding to 32 bits.
  string(FIND "${bytes}" "5400720061006e0073006c006100740069006f006e0000000000" translation)
  if(fixed EQUAL -1 OR aligned OR translation EQUAL -1)
    message(FATAL_ERROR "${file} has no version resource with a file version and a translation")
  endif()
  set(parts "")
  # Each half as its hex digits: the high word's high half comes first.
  foreach(offset 20 16 28 24)
    math(EXPR start "${fixed} + ${offset}")
    string(SUBSTRING "${bytes}" ${start} 4 half)
    string(SUBSTRING "${half}" 2 2 high)
    string(SUBSTRING "${half}" 0 2 low)
    math(EXPR part "0x${high}${low}")
    list(APPEND parts ${part})
  endforeach()
  list(JOIN parts . version)
  math(EXPR start "${translation} + 52")
  string(SUBSTRING "${bytes}" ${start} 4 half)
  string(SUBSTRING "${half}" 2 2 high)
  string(SUBSTRING "${half}" 0 2 low)
  math(EXPR translation_language "0x${high}${low}")
  set(${variable} ${version} PARENT_SCOPE)
  set(${language} ${translation_language} PARENT_SCOPE)
endfunction()

# Each program's version and language in the File table, which wixl leaves
# empty, so that Windows Installer treats the programs as versioned files.
set(file_versions "")
foreach(file IN LISTS files)
  if(file MATCHES "\\.exe$")
    executable_version(version language ${staged}/${file})
    string(MAKE_C_IDENTIFIER ${file} id)
    list(APPEND file_versions -q "UPDATE `File` SET `Version` = '${version}', `Language` = '${language}' WHERE `File` = '${id}'")
  endif()
endforeach()

# The system's PATH ("*" before the name), as the programs are installed for
# all users, gets the folder put first (";[~]" after it) at installation ("=")
# and taken out at uninstallation ("-"). First, not last: Wine's Windows
# Installer takes an entry at the end out without the ";" before it, and no
# name of the programs is that of a program of Windows, which they would hide.
# The user interface: cmake/windows/user-interface.sql, one query a line.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/user-interface.sql queries REGEX "^[^-]")
set(user_interface "")
foreach(query IN LISTS queries)
  list(APPEND user_interface -q "${query}")
endforeach()
execute_process(COMMAND ${MSIBUILD} ${packages}.msi ${user_interface}
                COMMAND_ERROR_IS_FATAL ANY)

# MajorUpgrade removes the installed products of lower versions alone; a
# snapshot and the release of one version carry the same ProductVersion and
# different product codes, so the one installed over the other would leave two
# entries in Settings. The rule that removes (WIX_UPGRADE_DETECTED) takes the
# same version too (msidbUpgradeAttributesVersionMaxInclusive, 512, beside
# MigrateFeatures, 1), a row that libmsi replaces but cannot update, as the
# attributes are part of its key; a later version is still detected and refused.
execute_process(COMMAND ${MSIBUILD} ${packages}.msi ${file_versions}
  -q "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'"
  -q "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{${CPACK_WINDOWS_UPGRADE_CODE}}', '${CPACK_PACKAGE_VERSION}', 513, 'WIX_UPGRADE_DETECTED')"
  -q "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
  -q "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('ProgramsOnPath', '=-*PATH', '[INSTALLDIR];[~]', 'ProgramsOnPath')"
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

sign(${packages}.msi)

set(CPACK_EXTERNAL_BUILT_PACKAGES ${packages}.zip ${packages}.msi)
