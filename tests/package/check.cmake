# One check of the packages that make.cmake made in PACKAGES, CHECK naming it:
#
#   cmake -DCHECK=name -DPACKAGES=folder [-DSKIP=reason] [-DNEEDS=tool,...] [-DTOOL_<tool>=path...]
#         [what the check reads, below] -P check.cmake
#
# A check whose tools (NEEDS) are not all here prints "skipped: " and the one
# missing; one given SKIP, that reason. Included without CHECK, it only
# defines the checks' functions (maintainer.cmake signs packages of its own
# with them).
#
#   cpack_warning   RUNTIME, LINK: cpack warns of the C library linked in
#                   exactly where it is (cpack.log)
#   deb_depends     RUNTIME, LINK: the .deb's Depends
#   rpm_requires    RUNTIME, LINK: the RPM's Requires
#   deb_maintainer  MAINTAINER, CHANGELOG: the .deb's Maintainer, and the
#                   sign-off line of its changelog
#   rpm_maintainer  MAINTAINER, CHANGELOG: the RPM's Packager, Vendor and
#                   %changelog
#   rpm_relocation  the RPM is not relocatable
#   lintian         RUNTIME, LINK: lintian --pedantic: clean, or where the C
#                   library is linked in, that alone
#   rpmlint         RUNTIME, LINK, RPMLINT_CONFIG: the two known warnings, and
#                   where the C library is linked in, that
#   program         FORMAT (deb, rpm or archive), EMULATOR (| for ;), NOT_RUN: the
#                   package's program prints the README's example's 58
#   archive         the archive's top folder first, each entry once, decide in it
#   checksums       each package's .sha256 names it and holds its SHA-256
#   exe_imports     EXE, OBJDUMP: Windows' own DLLs only
#   exe_marks       EXE, OBJDUMP: ASLR (64-bit) and DEP

cmake_policy(VERSION 3.25) # a script run by -P has no policies of its own

# The one package in PACKAGES whose name matches GLOB (a glob's pattern, the
# folder's '[', ']', '*' and '?' escaped).
function(decide_package into glob)
  string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${PACKAGES}")
  file(GLOB found "${pattern}/${glob}")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${PACKAGES} holds ${count} packages named ${glob}, not one: ${found}")
  endif()
  set(${into} "${found}" PARENT_SCOPE)
endfunction()

# A tool's output, under LC_ALL=C, which must end 0 unless ANY_STATUS.
function(decide_run into)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ANY_STATUS" "STATUS" "COMMAND")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${arg_COMMAND}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT arg_ANY_STATUS AND NOT status EQUAL 0)
    list(JOIN arg_COMMAND " " command)
    message(FATAL_ERROR "${command} ended ${status}:\n${out}${err}")
  endif()
  set(${into} "${out}" PARENT_SCOPE)
  if(arg_STATUS)
    set(${arg_STATUS} "${status}" PARENT_SCOPE)
  endif()
endfunction()

# The newest entry's sign-off date in packaging/changelog, as the packages'
# changelogs repeat it.
function(decide_changelog_date into)
  file(READ "${CHANGELOG}" text)
  if(NOT text MATCHES "\n -- [^\n]*>  ([^\n]+)\n")
    message(FATAL_ERROR "${CHANGELOG} has no ' -- Name <address>  date' line")
  endif()
  set(${into} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Whether the program has the C library linked in: only the libc runtime
# links it, and then statically unless DECIDE_LINK says dynamic.
function(decide_links_libc_in into)
  if(RUNTIME STREQUAL "libc" AND NOT LINK STREQUAL "dynamic")
    set(${into} ON PARENT_SCOPE)
  else()
    set(${into} OFF PARENT_SCOPE)
  endif()
endfunction()

# The .deb's Maintainer and the sign-off of its changelog's newest entry.
function(decide_check_deb_maintainer deb maintainer)
  decide_run(field COMMAND ${TOOL_dpkg-deb} -f ${deb} Maintainer)
  string(STRIP "${field}" field)
  if(NOT field STREQUAL maintainer)
    message(FATAL_ERROR "${deb}'s Maintainer is '${field}', not '${maintainer}'")
  endif()
  get_filename_component(name "${deb}" NAME)
  set(work "${PACKAGES}/${name}.changelog")
  file(REMOVE_RECURSE "${work}")
  decide_run(out COMMAND ${TOOL_dpkg-deb} -x ${deb} ${work})
  set(changelog "${work}/usr/share/doc/decide/changelog.gz")
  if(NOT EXISTS "${changelog}")
    message(FATAL_ERROR "${deb} has no /usr/share/doc/decide/changelog.gz")
  endif()
  decide_run(text COMMAND ${TOOL_gzip} -dc ${changelog})
  decide_changelog_date(date)
  if(NOT "${text}" MATCHES "\n( -- [^\n]*)\n")
    message(FATAL_ERROR "${deb}'s changelog has no sign-off line:\n${text}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL " -- ${maintainer}  ${date}")
    message(FATAL_ERROR "${deb}'s changelog is signed '${CMAKE_MATCH_1}', not ' -- ${maintainer}  ${date}'")
  endif()
endfunction()

# The RPM's Packager, its Vendor (the name without the address) and the
# newest entry of its %changelog.
function(decide_check_rpm_maintainer rpm maintainer version)
  string(REGEX REPLACE " <[^<>]*>$" "" vendor "${maintainer}")
  decide_run(fields COMMAND ${TOOL_rpm} -qp --qf "%{PACKAGER}|%{VENDOR}" ${rpm})
  if(NOT fields STREQUAL "${maintainer}|${vendor}")
    message(FATAL_ERROR "${rpm}'s Packager|Vendor are '${fields}', not '${maintainer}|${vendor}'")
  endif()
  decide_run(changelog COMMAND ${TOOL_rpm} -qp --changelog ${rpm})
  string(REGEX MATCH "^[^\n]*" first "${changelog}")
  string(REGEX REPLACE "([][+*?.^$|()\\\\])" "\\\\\\1" quoted "${maintainer} - ${version}-1")
  if(NOT first MATCHES "^\\* [A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-9]+ [0-9]+ ${quoted}$")
    message(FATAL_ERROR "${rpm}'s %changelog starts '${first}', not signed by '${maintainer} - ${version}-1'")
  endif()
endfunction()

# The package's program, extracted into the scratch folder and run on the
# README's example.
function(decide_check_program format)
  set(work "${PACKAGES}/${format}-program")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  if(format STREQUAL "deb")
    decide_package(deb "decide_*.deb")
    decide_run(out COMMAND ${TOOL_dpkg-deb} -x ${deb} ${work})
    set(program "${work}/usr/bin/decide")
  elseif(format STREQUAL "rpm")
    decide_package(rpm "decide-*.rpm")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${TOOL_rpm2cpio} ${rpm}
                    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${TOOL_cpio} -idm --quiet
                    WORKING_DIRECTORY "${work}" RESULTS_VARIABLE statuses ERROR_VARIABLE err)
    if(NOT statuses STREQUAL "0;0")
      message(FATAL_ERROR "rpm2cpio | cpio on ${rpm} ended ${statuses}: ${err}")
    endif()
    set(program "${work}/usr/bin/decide")
  else()
    decide_archive(archive top)
    file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${work}")
    if(EXISTS "${work}/${top}/decide.exe")
      set(program "${work}/${top}/decide.exe")
    else()
      set(program "${work}/${top}/bin/decide")
    endif()
  endif()
  if(NOT EXISTS "${program}")
    message(FATAL_ERROR "the ${format} package has no ${program}")
  endif()
  if(NOT_RUN)
    message("skipped: ${NOT_RUN}")
    return()
  endif()
  file(WRITE "${work}/example" "10 2 3 4 5 6\n")
  string(REPLACE "|" ";" emulator "${EMULATOR}")
  execute_process(COMMAND ${emulator} ${program} INPUT_FILE "${work}/example"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
  string(STRIP "${out}" printed)
  if(NOT status EQUAL 0 OR NOT printed STREQUAL "58")
    message(FATAL_ERROR "the ${format} package's decide ended '${status}' and printed '${out}', not 58: ${err}")
  endif()
endfunction()

# The build's one archive (a tarball, or a ZIP on Windows), and its top folder.
function(decide_archive into top)
  string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${PACKAGES}")
  file(GLOB found "${pattern}/decide-*.tar.gz" "${pattern}/decide-*.zip")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${PACKAGES} holds ${count} archives, not one: ${found}")
  endif()
  get_filename_component(name "${found}" NAME)
  string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" name "${name}")
  set(${into} "${found}" PARENT_SCOPE)
  set(${top} "${name}" PARENT_SCOPE)
endfunction()

if(NOT DEFINED CHECK)
  return()
endif()

if(SKIP)
  message("skipped: ${SKIP}")
  return()
endif()
string(REPLACE "," ";" needs "${NEEDS}")
foreach(tool IN LISTS needs)
  if(NOT TOOL_${tool})
    message("skipped: ${tool} is not installed")
    return()
  endif()
endforeach()
decide_links_libc_in(libc_in)

if(CHECK STREQUAL "cpack_warning")
  # A warning of CMake's: its first line, then its text indented, which
  # CMake wraps.
  file(READ "${PACKAGES}/cpack.log" log)
  string(REGEX MATCHALL "CMake Warning[^\n]*\n(\n?  [^\n]*\n)*" warnings "${log}")
  string(REGEX REPLACE "[ \n]+" " " warnings "${warnings}")
  string(FIND "${warnings}" "links the C library into decide" at)
  if(libc_in AND at EQUAL -1)
    message(FATAL_ERROR "cpack made a .deb or an RPM with the C library linked in, and did not warn:\n${log}")
  elseif(NOT libc_in AND NOT at EQUAL -1)
    message(FATAL_ERROR "cpack warns of the C library linked in, which this build does not link in:\n${log}")
  endif()

elseif(CHECK STREQUAL "deb_depends")
  decide_package(deb "decide_*.deb")
  decide_run(depends COMMAND ${TOOL_dpkg-deb} -f ${deb} Depends)
  string(STRIP "${depends}" depends)
  if(RUNTIME STREQUAL "libc" AND LINK STREQUAL "dynamic")
    if(NOT depends MATCHES "^libc6 \\(>= [0-9.]+\\)(, libgcc-s1 \\(>= [0-9.]+\\))?$")
      message(FATAL_ERROR "${deb} depends on '${depends}', not the target's libc6 (and libgcc-s1)")
    endif()
  elseif(NOT depends STREQUAL "")
    message(FATAL_ERROR "the static ${deb} depends on '${depends}'")
  endif()

elseif(CHECK STREQUAL "rpm_requires")
  decide_package(rpm "decide-*.rpm")
  decide_run(requires COMMAND ${TOOL_rpm} -qp --requires ${rpm})
  string(REGEX REPLACE "(^|\n)rpmlib\\([^\n]*" "" requires "${requires}")
  string(STRIP "${requires}" requires)
  if(RUNTIME STREQUAL "libc" AND LINK STREQUAL "dynamic")
    if(NOT "\n${requires}" MATCHES "\nlibc\\.so\\.6")
      message(FATAL_ERROR "${rpm} requires '${requires}', not libc.so.6")
    endif()
  elseif(NOT requires STREQUAL "")
    message(FATAL_ERROR "the static ${rpm} requires '${requires}'")
  endif()

elseif(CHECK STREQUAL "deb_maintainer")
  decide_package(deb "decide_*.deb")
  decide_check_deb_maintainer(${deb} "${MAINTAINER}")

elseif(CHECK STREQUAL "rpm_maintainer")
  decide_package(rpm "decide-*.rpm")
  decide_check_rpm_maintainer(${rpm} "${MAINTAINER}" "${VERSION}")

elseif(CHECK STREQUAL "rpm_relocation")
  decide_package(rpm "decide-*.rpm")
  decide_run(prefixes COMMAND ${TOOL_rpm} -qp --qf "%{PREFIXES}" ${rpm})
  if(NOT prefixes STREQUAL "(none)")
    message(FATAL_ERROR "${rpm} is relocatable, with prefixes '${prefixes}'")
  endif()

elseif(CHECK STREQUAL "lintian")
  decide_package(deb "decide_*.deb")
  decide_run(out ANY_STATUS STATUS status
    COMMAND ${TOOL_lintian} --pedantic --display-info --fail-on error,warning,info,pedantic ${deb})
  string(REGEX MATCHALL "(^|\n)[EWIPX]: [^\n]*" tags "${out}")
  list(TRANSFORM tags STRIP)
  if(libc_in)
    # Reported, not overridden or filtered: Debian's policy wants the C
    # library linked dynamically. lintian takes a static PIE, which is of
    # ELF's type for a shared object, for a library that names none it needs.
    if(LINK STREQUAL "static-pie")
      set(tag "W: decide: shared-library-lacks-prerequisites")
    else()
      set(tag "E: decide: statically-linked-binary")
    endif()
    if(NOT tags MATCHES "^${tag} [^;]*$")
      message(FATAL_ERROR "lintian on ${deb}, whose decide has the C library linked in, did not report "
        "that alone:\n${out}")
    endif()
  elseif(NOT status EQUAL 0 OR tags)
    message(FATAL_ERROR "lintian --pedantic on ${deb} ended ${status}:\n${out}")
  endif()

elseif(CHECK STREQUAL "rpmlint")
  decide_package(rpm "decide-*.rpm")
  decide_run(out ANY_STATUS COMMAND ${TOOL_rpmlint} -c ${RPMLINT_CONFIG} ${rpm})
  if(NOT out MATCHES "\n *1 packages and 0 specfiles checked")
    message(FATAL_ERROR "rpmlint did not check ${rpm}:\n${out}")
  endif()
  string(REGEX MATCHALL "\n[^\n]*: [EW]: [^\n]*" reported "\n${out}")
  list(TRANSFORM reported STRIP)
  # Two warnings are known: no URL (there is no home page yet), and rpmlint
  # 2.4's manual page check, which misses every page.
  list(FILTER reported EXCLUDE REGEX ": W: (no-url-tag|no-manual-page-for-binary decide)$")
  if(libc_in)
    # The C library linked in is rpmlint's error, which stands; a program
    # linked static rather than static-pie is not a PIE either.
    list(FILTER reported EXCLUDE REGEX ": E: statically-linked-binary /usr/bin/decide$")
    if(LINK STREQUAL "static")
      list(FILTER reported EXCLUDE REGEX ": W: position-independent-executable-suggested /usr/bin/decide$")
    endif()
    if(NOT out MATCHES ": E: statically-linked-binary /usr/bin/decide\n")
      message(FATAL_ERROR "rpmlint does not report the C library linked into ${rpm}:\n${out}")
    endif()
  endif()
  if(reported)
    list(JOIN reported "\n" reported)
    message(FATAL_ERROR "rpmlint on ${rpm} reports:\n${reported}\n\n${out}")
  endif()

elseif(CHECK STREQUAL "program")
  decide_check_program(${FORMAT})

elseif(CHECK STREQUAL "archive")
  decide_archive(archive top)
  decide_run(listing COMMAND ${CMAKE_COMMAND} -E tar tf ${archive})
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" entries "${listing}")
  list(GET entries 0 first)
  if(NOT first STREQUAL "${top}/")
    message(FATAL_ERROR "${archive} starts with '${first}', not its top folder ${top}/:\n${listing}")
  endif()
  set(once ${entries})
  list(REMOVE_DUPLICATES once)
  if(NOT once STREQUAL entries)
    message(FATAL_ERROR "${archive} lists an entry twice:\n${listing}")
  endif()
  if(NOT "${top}/bin/decide" IN_LIST entries AND NOT "${top}/decide.exe" IN_LIST entries)
    message(FATAL_ERROR "${archive} has no decide:\n${listing}")
  endif()

elseif(CHECK STREQUAL "checksums")
  string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${PACKAGES}")
  file(GLOB packages "${pattern}/decide[-_]*")
  list(FILTER packages INCLUDE REGEX "\\.(deb|rpm|tar\\.gz|zip)$")
  file(GLOB sums "${pattern}/*.sha256")
  list(LENGTH packages count)
  list(LENGTH sums sum_count)
  if(count EQUAL 0 OR NOT count EQUAL sum_count)
    message(FATAL_ERROR "${PACKAGES} holds ${count} packages and ${sum_count} .sha256 files: ${packages} ${sums}")
  endif()
  foreach(package IN LISTS packages)
    get_filename_component(name "${package}" NAME)
    if(NOT EXISTS "${package}.sha256")
      message(FATAL_ERROR "${name} has no ${name}.sha256")
    endif()
    file(READ "${package}.sha256" line)
    file(SHA256 "${package}" sum)
    # As sha256sum -c reads it: the sum, two spaces (a text file) and the name.
    if(NOT line STREQUAL "${sum}  ${name}\n")
      message(FATAL_ERROR "${name}.sha256 reads '${line}', not '${sum}  ${name}'")
    endif()
  endforeach()

elseif(CHECK MATCHES "^exe_(imports|marks)$")
  decide_run(headers COMMAND ${OBJDUMP} -p ${EXE})
  if(CHECK STREQUAL "exe_marks")
    # ASLR with 64-bit addresses, and DEP.
    foreach(flag IN ITEMS DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT)
      if(NOT headers MATCHES "\n[ \t]*${flag}\n")
        message(FATAL_ERROR "${EXE} is not marked ${flag}:\n${headers}")
      endif()
    endforeach()
  else()
    string(REGEX MATCHALL "\n[ \t]*DLL Name: [^\n]*" dlls "${headers}")
    if(NOT dlls)
      message(FATAL_ERROR "objdump -p lists no DLL that ${EXE} imports:\n${headers}")
    endif()
    foreach(dll IN LISTS dlls)
      string(REGEX REPLACE "^\n[ \t]*DLL Name: " "" dll "${dll}")
      string(TOLOWER "${dll}" name)
      if(NOT name MATCHES "^(kernel32|msvcrt|advapi32|ucrtbase)\\.dll$|^api-ms-win-")
        message(FATAL_ERROR "${EXE} imports ${dll}, which is not Windows' own")
      endif()
    endforeach()
  endif()

else()
  message(FATAL_ERROR "no check ${CHECK}")
endif()
