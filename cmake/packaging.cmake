# Install rules, the uninstall target and the packages (cpack in the build
# folder: -G DEB, -G RPM or -G TGZ; a ZIP on Windows), each with its SHA-256
# beside it. Builds of the same sources give the same packages, byte for
# byte, wherever they are built: every date in them is SOURCE_DATE_EPOCH.

# ---- The changelog and the maintainer -------------------------------------------

# packaging/changelog, in Debian's format, is the one record of releases: the
# .deb installs it, the RPM's %changelog is made from it, and its newest entry
# names the version and the maintainer.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_SOURCE_DIR}/packaging/commit-date)
file(READ ${PROJECT_SOURCE_DIR}/packaging/changelog decide_changelog)
set(decide_trailer_regex "\n -- ([^\n]*[^ \n]) <([^<>\n]+)>  ([^\n]+)\n")
if(NOT decide_changelog MATCHES "^${PROJECT_NAME} \\(([^)]+)\\) [^\n]+\n")
  message(FATAL_ERROR "packaging/changelog does not start with an entry for ${PROJECT_NAME}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog's newest entry is for ${CMAKE_MATCH_1}, "
    "not for ${PROJECT_VERSION}: add an entry for this version")
endif()
if(NOT decide_changelog MATCHES "${decide_trailer_regex}")
  message(FATAL_ERROR "packaging/changelog's newest entry has no ' -- Name <address>  date' line")
endif()
set(decide_changelog_maintainer "${CMAKE_MATCH_1} <${CMAKE_MATCH_2}>")
set(decide_changelog_date "${CMAKE_MATCH_3}")
# Its parts: the man page is dated by them, and without git the packages are.
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(decide_changelog_date MATCHES
   "^[A-Z][a-z][a-z], +([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
  list(FIND months "${CMAKE_MATCH_2}" month)
endif()
if(NOT month GREATER_EQUAL 0)
  message(FATAL_ERROR "packaging/changelog's newest date is not as "
    "'Sun, 20 Dec 2026 00:00:00 +0000', but '${decide_changelog_date}'")
endif()
# The day and the year as written, the month from 0 (January).
set(decide_changelog_day ${CMAKE_MATCH_1})
set(decide_changelog_month ${month})
set(decide_changelog_year ${CMAKE_MATCH_3})

# Who the packages name: Maintainer in the .deb and its changelog, Packager in
# the RPM, and Vendor there without the address. A packager sets their own;
# unset, it is whoever signed the newest entry.
set(DECIDE_MAINTAINER "" CACHE STRING
  "The packages' maintainer, as \"Name <address>\" (empty: the changelog's newest entry's)")
set(decide_maintainer "${DECIDE_MAINTAINER}")
if(NOT decide_maintainer)
  set(decide_maintainer "${decide_changelog_maintainer}")
endif()
if(NOT decide_maintainer MATCHES "^([^<>\n]*[^<> \n]) <[^<> \n]+@[^<> \n]+>$")
  message(FATAL_ERROR "DECIDE_MAINTAINER must read \"Name <address>\", not '${decide_maintainer}'")
endif()
set(decide_vendor "${CMAKE_MATCH_1}")

# The files that the build makes of the changelog, written only when they
# change, so that the compressed copy is not made again at every configure.
function(decide_write path content)
  file(WRITE "${path}.new" "${content}")
  file(COPY_FILE "${path}.new" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.new")
endfunction()

# The newest entry signed by the maintainer, for the .deb.
string(REGEX MATCH "${decide_trailer_regex}" trailer "${decide_changelog}")
string(FIND "${decide_changelog}" "${trailer}" at)
string(SUBSTRING "${decide_changelog}" 0 ${at} before)
string(LENGTH "${trailer}" length)
math(EXPR at "${at} + ${length}")
string(SUBSTRING "${decide_changelog}" ${at} -1 after)
decide_write(${PROJECT_BINARY_DIR}/changelog
  "${before}\n -- ${decide_maintainer}  ${decide_changelog_date}\n${after}")

# The same entries as RPM writes them, newest first: "* Sun Dec 20 2026
# Name <address> - VERSION-1", then the items as "- " lines. A % would start
# a macro there.
set(rpm_changelog "")
set(rest "${decide_changelog}")
set(maintainer "${decide_maintainer}")
while(rest MATCHES "^${PROJECT_NAME} \\(([^)]+)\\) [^\n]*\n")
  set(version "${CMAKE_MATCH_1}")
  string(REGEX MATCH "${decide_trailer_regex}" trailer "${rest}")
  if(NOT trailer)
    message(FATAL_ERROR "packaging/changelog: the entry for ${version} has no ' -- ' line")
  endif()
  if(NOT maintainer)
    set(maintainer "${CMAKE_MATCH_1} <${CMAKE_MATCH_2}>")
  endif()
  if(NOT CMAKE_MATCH_3 MATCHES "^([A-Z][a-z][a-z]), +([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    message(FATAL_ERROR "packaging/changelog: the entry for ${version} has no date as "
      "'Sun, 20 Dec 2026 00:00:00 +0000', but '${CMAKE_MATCH_3}'")
  endif()
  set(date "${CMAKE_MATCH_1} ${CMAKE_MATCH_3} ${CMAKE_MATCH_2} ${CMAKE_MATCH_4}")
  string(FIND "${rest}" "${trailer}" at)
  string(REGEX MATCH "^[^\n]*\n" header "${rest}")
  string(LENGTH "${header}" start)
  math(EXPR length "${at} - ${start}")
  string(SUBSTRING "${rest}" ${start} ${length} items)
  string(REGEX REPLACE "\n\n+" "\n" items "\n${items}\n")
  string(REGEX REPLACE "\n  \\* " "\n- " items "${items}")
  string(REGEX REPLACE "\n  " "\n" items "${items}")
  string(REPLACE "%" "%%" items "${items}")
  string(STRIP "${items}" items)
  string(APPEND rpm_changelog "* ${date} ${maintainer} - ${version}-1\n${items}\n\n")
  set(maintainer "")
  string(LENGTH "${trailer}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${rest}" ${at} -1 rest)
  string(REGEX REPLACE "^\n+" "" rest "${rest}")
endwhile()
if(NOT rest STREQUAL "")
  string(REGEX MATCH "^[^\n]*" line "${rest}")
  message(FATAL_ERROR "packaging/changelog: no entry starts at '${line}'")
endif()
decide_write(${PROJECT_BINARY_DIR}/rpm-changelog "${rpm_changelog}")

# ---- The date of every file and package ---------------------------------------

# As the Reproducible Builds project has it: SOURCE_DATE_EPOCH if the build
# is given one; or else the last commit's date, which `git archive` writes
# into packaging/commit-date (export-subst in .gitattributes) and git tells a
# checkout; or else, with a warning, the date of the changelog's newest entry.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/commit-date archived_date LIMIT_COUNT 1)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(DECIDE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT DECIDE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be seconds since 1970, not '${DECIDE_SOURCE_DATE_EPOCH}'")
  endif()
elseif(archived_date MATCHES "^[0-9]+$")
  set(DECIDE_SOURCE_DATE_EPOCH ${archived_date})
else()
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE commit_date OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
  endif()
  if(NOT failed AND commit_date MATCHES "^[0-9]+$")
    set(DECIDE_SOURCE_DATE_EPOCH ${commit_date})
  else()
    # The newest entry's date in seconds, as GNU date reads it.
    find_program(DECIDE_DATE date)
    mark_as_advanced(DECIDE_DATE)
    if(DECIDE_DATE)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${DECIDE_DATE} -d "${decide_changelog_date}" +%s
                      OUTPUT_VARIABLE DECIDE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT DECIDE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
      message(FATAL_ERROR "Neither git nor a `git archive` tarball tells the last commit's date, and "
        "GNU date cannot read packaging/changelog's newest date: set SOURCE_DATE_EPOCH")
    endif()
    message(WARNING "Neither git nor a `git archive` tarball tells the last commit's date: "
      "the packages are dated as packaging/changelog's newest entry, "
      "and differ from those of a git checkout")
  endif()
endif()

# ---- What is installed ----------------------------------------------------------

# The install folders relative to the prefix, which is what a package holds
# and what cpack installs under its own: an absolute one (a packager's
# -DCMAKE_INSTALL_DOCDIR=/usr/share/doc/decide) would be installed outside
# the package's files, and left out of it. One under CMAKE_INSTALL_PREFIX is
# taken as relative to it; one elsewhere is refused.
foreach(dir IN ITEMS BINDIR DATADIR MANDIR DOCDIR)
  set(path "${CMAKE_INSTALL_${dir}}")
  if(NOT IS_ABSOLUTE "${path}")
    continue()
  endif()
  cmake_path(NORMAL_PATH path)
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  cmake_path(NORMAL_PATH prefix)
  cmake_path(IS_PREFIX prefix "${path}" NORMALIZE inside)
  if(NOT inside)
    message(FATAL_ERROR "CMAKE_INSTALL_${dir} is ${CMAKE_INSTALL_${dir}}, outside CMAKE_INSTALL_PREFIX "
      "(${CMAKE_INSTALL_PREFIX}), where neither an install to another prefix nor a package would "
      "hold it: give it relative to the prefix, or a prefix that holds it")
  endif()
  cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${prefix}")
  string(REGEX REPLACE "/$" "" path "${path}")
  set(CMAKE_INSTALL_${dir} "${path}")
endforeach()

# Compressed as Debian policy asks, with no name or date in the gzip header.
find_program(DECIDE_GZIP gzip)
function(decide_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${DECIDE_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

# Each install by cmake --install records what it put in place and the
# folders that it made (cmake/install-record.cmake), for the uninstall target.
# The first rule resolves the paths and notes the folders; the last, deferred
# to the end of this folder, after those of every subfolder, writes the record.
if(WIN32)
  set(decide_install_destinations .)
else()
  set(decide_install_destinations ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DOCDIR} ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
endif()
include(${PROJECT_SOURCE_DIR}/cmake/install-record.cmake)
decide_bracket(script ${PROJECT_SOURCE_DIR}/cmake/install-record.cmake)
set(arguments "")
foreach(argument IN ITEMS ${PROJECT_BINARY_DIR}/install_record.cmake ${CMAKE_BINARY_DIR}/install_manifest
                          ${decide_install_destinations})
  decide_bracket(argument "${argument}")
  list(APPEND arguments "${argument}")
endforeach()
list(JOIN arguments " " arguments)
install(CODE "include(${script})\ndecide_install_begin(${arguments})" ALL_COMPONENTS)
cmake_language(DEFER CALL install CODE "decide_install_end()" ALL_COMPONENTS)

if(WIN32)
  # decide.exe with the README and the license beside it.
  install(TARGETS decide RUNTIME DESTINATION . COMPONENT program)
  install(FILES README.md DESTINATION . COMPONENT program)
  install(FILES LICENSE DESTINATION . COMPONENT license)
else()
  install(TARGETS decide RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  # The man page with the version and the description of project(), dated
  # by the changelog's newest entry: the same page wherever and whenever it
  # is built.
  math(EXPR month "${decide_changelog_month} + 1")
  string(REGEX REPLACE "^([0-9])$" "0\\1" month "${month}")
  string(REGEX REPLACE "^([0-9])$" "0\\1" day "${decide_changelog_day}")
  set(decide_man_date "${decide_changelog_year}-${month}-${day}")
  configure_file(${PROJECT_SOURCE_DIR}/man/decide.1.in ${PROJECT_BINARY_DIR}/decide.1 @ONLY)
  if(DECIDE_GZIP)
    set(manual ${PROJECT_BINARY_DIR}/decide.1.gz)
    set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
    decide_gzip(${PROJECT_BINARY_DIR}/decide.1 ${manual})
    decide_gzip(${PROJECT_BINARY_DIR}/changelog ${changelog})
    add_custom_target(decide_documents ALL DEPENDS ${manual} ${changelog})
  else()
    set(manual ${PROJECT_BINARY_DIR}/decide.1)
    set(changelog "")
  endif()
  install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
  # The license: LICENSE in a tarball or an RPM; in a .deb, Debian's
  # copyright file holds it, with the changelog and lintian's overrides.
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)
  install(FILES packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT debian EXCLUDE_FROM_ALL)

  # Of packaging/lintian-overrides, the ones that hold for this build's
  # binary: an override of a tag that lintian does not give is itself a tag,
  # and one that hid a real fault would be worse. An optimised build has
  # runtime/libc.cpp, which makes the C library's calls, fortified.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(overridden "")
  if(DECIDE_RUNTIME STREQUAL "linux")
    list(APPEND overridden shared-library-lacks-prerequisites)
  elseif(DECIDE_LINK STREQUAL "dynamic"
         AND " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}} " MATCHES " -O([1-9sgz]|fast)? ")
    list(APPEND overridden hardening-no-fortify-functions)
  endif()
  # Each stanza's architecture list is the reference debian/ folder's, whose
  # build is known by its architecture alone: dropped here, where the rule
  # above is the whole one.
  file(READ ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides text)
  string(REGEX MATCHALL "(#[^\n]*\n)*${PROJECT_NAME}( \\[[^]\n]*\\])?: [^\n]*\n" stanzas "${text}")
  set(overrides "")
  foreach(stanza IN LISTS stanzas)
    string(REGEX MATCH "\n${PROJECT_NAME}( \\[[^]\n]*\\])?: ([^ \n]+)" tag "\n${stanza}")
    if(CMAKE_MATCH_2 IN_LIST overridden)
      string(REGEX REPLACE "\n${PROJECT_NAME} \\[[^]\n]*\\]:" "\n${PROJECT_NAME}:" stanza "\n${stanza}")
      string(REGEX REPLACE "^\n" "" stanza "${stanza}")
      string(APPEND overrides "${stanza}")
    endif()
  endforeach()
  if(overrides)
    decide_write(${PROJECT_BINARY_DIR}/lintian-overrides "${overrides}")
    install(FILES ${PROJECT_BINARY_DIR}/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME decide COMPONENT debian EXCLUDE_FROM_ALL)
  endif()
endif()

# What `cmake --install` put where, removed again, with the folders it made
# once they are empty: cmake --build BUILD --target uninstall, with the same
# DESTDIR as the install. The script says why it refuses in one line and ends
# 0; the target fails when it has not written `uninstalled`, by
# compare_files, which says nothing. The build tool has the last word there
# (Ninja's "build stopped"), so on Unix BUILD/uninstall runs the same script
# and ends 1 after the line.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DRECORD=install_record.cmake -DDONE=uninstalled
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMAND ${CMAKE_COMMAND} -E compare_files uninstalled uninstalled
  COMMAND ${CMAKE_COMMAND} -E rm uninstalled
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  VERBATIM)
if(CMAKE_HOST_UNIX)
  # Each path in single quotes for sh, a quote in it as '\''.
  foreach(name IN ITEMS CMAKE_COMMAND PROJECT_SOURCE_DIR)
    string(REPLACE "'" "'\\''" decide_sh_${name} "${${name}}")
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/uninstall.new CONTENT [[#!/bin/sh
# Undoes this build's install (cmake/uninstall.cmake): the uninstall target's
# script, whose one line, when it removes nothing, is the last one said.
# Run it as whoever installed, with the install's DESTDIR.
set -u
here=$(dirname -- "$0") || exit 1
cd -- "$here" || exit 1
rm -f uninstalled
'@decide_sh_CMAKE_COMMAND@' -DRECORD=install_record.cmake -DDONE=uninstalled \
  -P '@decide_sh_PROJECT_SOURCE_DIR@/cmake/uninstall.cmake' || exit 1
[ -e uninstalled ] || exit 1
rm -f uninstalled
]] @ONLY)
  file(CHMOD ${PROJECT_BINARY_DIR}/uninstall.new FILE_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(RENAME ${PROJECT_BINARY_DIR}/uninstall.new ${PROJECT_BINARY_DIR}/uninstall)
endif()

# ---- The packages -----------------------------------------------------------------

set(CPACK_PACKAGE_NAME decide)
set(CPACK_PACKAGE_VENDOR "${decide_vendor}")
set(CPACK_PACKAGE_CONTACT "${decide_maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The long description is the reference debian/ folder's, which dpkg reads as
# it stands; its summary line must be project()'s.
set(control ${PROJECT_SOURCE_DIR}/packaging/debian/control)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${control})
file(READ ${control} text)
if(NOT text MATCHES "\nDescription: ([^\n]*)((\n [^\n]*)+)")
  message(FATAL_ERROR "packaging/debian/control has no Description with a long description")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_DESCRIPTION)
  message(FATAL_ERROR "packaging/debian/control's Description is '${CMAKE_MATCH_1}', "
    "not project()'s '${PROJECT_DESCRIPTION}'")
endif()
# Each line without its leading space; " ." is an empty line.
string(REPLACE "\n .\n" "\n\n" description "${CMAKE_MATCH_2}\n")
string(REPLACE "\n " "\n" description "${description}")
string(STRIP "${description}" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_SYSTEM_NAME "${CMAKE_SYSTEM_NAME}-${DECIDE_ARCH}")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
# Which components a package holds; cpack reads the generator's choice from
# packaging/cpack.cmake. CPack takes the modes of folders, the order of an
# archive's entries and the size of a .deb from the file system it packs on:
# the scripts make them the same on every one.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/pre-build.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/post-build.cmake)

# The architecture in Debian's and RPM's words, for the target the compiler
# builds for, not the build machine: those of its file in cmake/, which
# configure found by the compiler's macros (decide_arch_file), whatever
# CMAKE_SYSTEM_PROCESSOR or the toolchain file said. For a target that no
# file is for, the toolchain's; in a cross build without them, Debian's name
# of the compiler's triplet (dpkg-architecture); else dpkg's and rpmbuild's
# own, which are the target's only in a native build, so a cross build then
# makes no .deb (cpack.cmake refuses it).
if(decide_arch_file)
  # linux-cross.cmake has refused a file that leaves either out.
  decide_target_facts(${decide_arch_file})
  set(DECIDE_DEB_ARCH ${decide_target_DECIDE_DEB_ARCH})
  set(DECIDE_RPM_ARCH ${decide_target_DECIDE_RPM_ARCH})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${decide_arch_file})
elseif(CMAKE_CROSSCOMPILING AND NOT DEFINED DECIDE_DEB_ARCH)
  set(triplet "${CMAKE_CXX_COMPILER_TARGET}")
  if(NOT triplet)
    set(triplet "${CMAKE_CXX_LIBRARY_ARCHITECTURE}")
  endif()
  find_program(DECIDE_DPKG_ARCHITECTURE dpkg-architecture)
  if(triplet AND DECIDE_DPKG_ARCHITECTURE)
    # Of the triplet, not of a DEB_HOST_ARCH in the environment, which wins.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DEB_HOST_ARCH --unset=DEB_HOST_GNU_TYPE LC_ALL=C
                            ${DECIDE_DPKG_ARCHITECTURE} -t ${triplet} -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND deb_arch MATCHES "^[a-z0-9-]+$")
      set(DECIDE_DEB_ARCH ${deb_arch})
    endif()
  endif()
endif()
if(DEFINED DECIDE_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${DECIDE_DEB_ARCH})
endif()
if(DEFINED DECIDE_RPM_ARCH)
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${DECIDE_RPM_ARCH})
else()
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${DECIDE_ARCH})
endif()

# The same, with the version, in CMakeCache.txt, for the scripts that look for
# a build's packages or tell its architecture.
set(DECIDE_PACKAGE_VERSION ${PROJECT_VERSION} CACHE INTERNAL "The version in the packages' names")
set(DECIDE_PACKAGE_ARCH ${DECIDE_ARCH} CACHE INTERNAL "The processor in the archive's name")
set(DECIDE_PACKAGE_DEB_ARCH "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}" CACHE INTERNAL
  "The .deb's architecture (empty: dpkg's own)")
set(DECIDE_PACKAGE_RPM_ARCH ${CPACK_RPM_PACKAGE_ARCHITECTURE} CACHE INTERNAL "The RPM's architecture")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# A static build needs no shared library; a dynamic one gets what dpkg-shlibdeps
# finds. A cross build's libraries are the cross compiler's, whose packages
# name the target's: post-build.cmake writes libc6:s390x and
# libgcc-s1-armhf-cross as the target's libc6 and libgcc-s1.
# dpkg-shlibdeps reads the binary with the target's objdump once it is told
# the target (cpack.cmake sets DEB_HOST_ARCH), and finds the libraries where
# the compiler linked them. So for every target but dpkg's own: a cross
# build, and a compiler for another architecture with no cross settings
# (i686-linux-gnu-g++ or -m32 on x86-64).
if(DECIDE_RUNTIME STREQUAL "libc" AND DECIDE_LINK STREQUAL "dynamic")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(foreign ${CMAKE_CROSSCOMPILING})
  find_program(DECIDE_DPKG dpkg)
  if(NOT foreign AND DECIDE_DPKG AND CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${DECIDE_DPKG} --print-architecture
                    OUTPUT_VARIABLE own OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT own STREQUAL CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
      set(foreign ON)
    endif()
  endif()
  if(foreign)
    set(CPACK_DECIDE_DEB_HOST_ARCH "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
    foreach(root IN LISTS CMAKE_SYSROOT CMAKE_FIND_ROOT_PATH)
      string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${root}") # no pattern of its own
      file(GLOB folders LIST_DIRECTORIES true "${pattern}/lib" "${pattern}/lib64")
      list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${folders})
    endforeach()
    list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
  endif()
endif()
# A cross build for a target whose name in Debian's words nothing gave
# makes no .deb: dpkg's own would be the build machine's.
if(CMAKE_CROSSCOMPILING AND NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(CPACK_DECIDE_NO_DEB_ARCH "${DECIDE_ARCH}")
endif()
# Debian's policy and Fedora's want the C library linked dynamically, so
# that its fixes reach every program: cpack warns of a .deb or an RPM that
# has it linked in (-DDECIDE_LINK=dynamic for those).
if(DECIDE_RUNTIME STREQUAL "libc" AND NOT DECIDE_LINK STREQUAL "dynamic" AND NOT WIN32)
  set(CPACK_DECIDE_STATIC_LIBC ON)
endif()
# What dh_strip removes beside the symbols: the .comment section, which the C
# library's start files bring, and which GCC's LTO adds on either runtime.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_DECIDE_OBJCOPY "${CMAKE_OBJCOPY}")
endif()

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# The same words, with the capital that RPM's summaries start with.
string(SUBSTRING "${PROJECT_DESCRIPTION}" 0 1 first)
string(SUBSTRING "${PROJECT_DESCRIPTION}" 1 -1 rest)
string(TOUPPER "${first}" first)
set(CPACK_RPM_PACKAGE_SUMMARY "${first}${rest}")
# The system's folders belong to the system's own packages.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/share/man /usr/share/man/man1 /usr/share/doc /usr/share/licenses)
# Installed where it was built for: nothing tells the program where else it
# would be, and no RPM-based system moves a package's /usr.
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
# The build's host and date are the same for every build; cpack.cmake marks
# the license as RPM does.
set(CPACK_RPM_SPEC_MORE_DEFINE
"%define packager ${decide_maintainer}
%define _buildhost reproducible
%define _build_id_links none
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1")
# RPM takes a static PIE's hash table for a dynamic loader's need, which a
# binary with no interpreter does not have.
if(NOT DECIDE_LINK STREQUAL "dynamic" OR DECIDE_RUNTIME STREQUAL "linux")
  string(APPEND CPACK_RPM_SPEC_MORE_DEFINE "\n%global __requires_exclude ^rtld[(]GNU_HASH[)]$")
endif()

# rpmlint's configuration for this build's RPM: rpmlint -c BUILD/rpmlint.toml.
# The linux runtime's binary is static, with no C library to link; of any
# other, rpmlint's error stands.
if(DECIDE_RUNTIME STREQUAL "linux")
  set(DECIDE_RPMLINT_STATIC
    "\"^${PROJECT_NAME}\\\\.${CPACK_RPM_PACKAGE_ARCHITECTURE}: E: statically-linked-binary /usr/${CMAKE_INSTALL_BINDIR}/${PROJECT_NAME}$\",")
else()
  set(DECIDE_RPMLINT_STATIC "")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/rpmlint.toml.in ${PROJECT_BINARY_DIR}/rpmlint.toml @ONLY)
set(CPACK_DECIDE_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_DECIDE_SOURCE_DATE_EPOCH ${DECIDE_SOURCE_DATE_EPOCH})

include(CPack)
