# Configures the project afresh in WORK, as a packager or a developer would,
# and checks what configure made of it: the values in its cache, or its
# refusal, and what an install of one component puts under the prefix.
#
#   cmake -DSOURCE=dir -DWORK=dir -DGENERATOR=name [-DMAKE_PROGRAM=path]
#         [-DNEEDS=program] "-DARGS=-Da=1|-Db=2" ["-DEXPECT=VAR=value|..."]
#         [-DREFUSED=regex] [-DCOMPONENT=name "-DINSTALLED=path|..."]
#         [-DRUN=emulator|itself] ["-DDEB=file|Depends regex"] -P nested.cmake
#
# RUN builds decide and runs it on the README's example through the build's
# emulator, a file that configure made in the build folder, or as it is.
# DEB builds the build and makes its .deb by cpack, which must be that file
# with a Depends field that matches the regex.
#
# ARGS, EXPECT, INSTALLED, NEEDS and DEB are lists split at |, as flags may
# hold ;. A row whose programs (NEEDS) are not all here prints "skipped: "
# and the one missing.

string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" expect "${EXPECT}")
string(REPLACE "|" ";" installed "${INSTALLED}")

string(REPLACE "|" ";" needs "${NEEDS}")
foreach(program IN LISTS needs)
  find_program(needed_${program} ${program})
  if(NOT needed_${program})
    message("skipped: ${program} is not installed")
    return()
  endif()
endforeach()

# cpack packs nothing below a path with a '[' (packaging/pre-build.cmake
# refuses it), so a row that makes a .deb cannot hold there.
if(DEB AND WORK MATCHES "[[]")
  message("skipped: cpack cannot pack in a folder whose path has a '[': ${WORK}")
  return()
endif()

file(REMOVE_RECURSE "${WORK}")
set(generator -G "${GENERATOR}")
if(MAKE_PROGRAM)
  list(APPEND generator "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
# The row's own flags and compilers, not those that a packager's build (a
# dpkg-buildpackage, say) gives this one through the environment.
set(clean "")
foreach(name IN ITEMS CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS CMAKE_TOOLCHAIN_FILE CMAKE_BUILD_TYPE
                      CMAKE_GENERATOR DESTDIR DEB_HOST_ARCH DEB_HOST_GNU_TYPE DEB_HOST_MULTIARCH)
  list(APPEND clean --unset=${name})
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${clean} LC_ALL=C
          ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build ${generator} -DBUILD_TESTING=OFF ${args}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
# CMake wraps its messages: the words, with any run of white space as one.
string(REGEX REPLACE "[ \n]+" " " words "${output}")

if(DEFINED REFUSED)
  if(NOT failed)
    message(FATAL_ERROR "configure with ${args} was not refused:\n${output}")
  endif()
  if(NOT words MATCHES "${REFUSED}")
    message(FATAL_ERROR "configure with ${args} was refused, but not for '${REFUSED}':\n${output}")
  endif()
  return()
endif()
if(failed)
  message(FATAL_ERROR "configure with ${args} failed:\n${output}")
endif()

set(wrong "")
foreach(pair IN LISTS expect)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${pair}")
  set(name ${CMAKE_MATCH_1})
  set(want "${CMAKE_MATCH_2}")
  file(STRINGS ${WORK}/build/CMakeCache.txt line REGEX "^${name}:[A-Z]+=")
  string(REGEX REPLACE "^[^=]*=" "" got "${line}")
  if(NOT got STREQUAL want)
    string(APPEND wrong "\n  ${name} is '${got}', not '${want}'")
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "configure with ${args}:${wrong}")
endif()

# Into a prefix in WORK, under a DESTDIR in WORK as well: what the install
# would put outside the prefix lands under WORK/root, not on this machine.
if(COMPONENT)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${clean} DESTDIR=${WORK}/root
            ${CMAKE_COMMAND} --install ${WORK}/build --prefix ${WORK}/prefix --component ${COMPONENT}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the install of ${COMPONENT} failed:\n${output}")
  endif()
  foreach(path IN LISTS installed)
    if(NOT EXISTS ${WORK}/root${WORK}/prefix/${path})
      file(GLOB_RECURSE put RELATIVE ${WORK}/root ${WORK}/root/*)
      message(FATAL_ERROR "the install of ${COMPONENT} put no ${path} under the prefix, but: ${put}")
    endif()
  endforeach()
endif()

if(RUN)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${clean} ${CMAKE_COMMAND} --build ${WORK}/build --target decide
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the build of decide failed:\n${output}")
  endif()
  file(WRITE ${WORK}/example "10 2 3 4 5 6\n")
  set(emulator ${WORK}/build/${RUN})
  if(RUN STREQUAL "itself")
    set(emulator "")
  endif()
  execute_process(COMMAND ${emulator} ${WORK}/build/decide INPUT_FILE ${WORK}/example
                  OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT output MATCHES "^58\n?$")
    message(FATAL_ERROR "decide through ${RUN} ended with '${status}', printing '${output}' and '${error}', not 58")
  endif()
endif()

if(DEB)
  string(REPLACE "|" ";" deb "${DEB}")
  list(GET deb 0 file)
  list(GET deb 1 depends)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${clean} ${CMAKE_COMMAND} --build ${WORK}/build
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the build failed:\n${output}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${clean} LC_ALL=C ${CMAKE_CPACK_COMMAND} -G DEB
                  WORKING_DIRECTORY ${WORK}/build
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
  if(failed OR NOT EXISTS ${WORK}/build/${file})
    file(GLOB made RELATIVE ${WORK}/build ${WORK}/build/*.deb)
    message(FATAL_ERROR "cpack -G DEB made '${made}', not ${file}:\n${output}")
  endif()
  execute_process(COMMAND dpkg-deb -f ${WORK}/build/${file} Depends
                  OUTPUT_VARIABLE got OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT got MATCHES "${depends}")
    message(FATAL_ERROR "${file} depends on '${got}', which does not match '${depends}'")
  endif()
endif()
