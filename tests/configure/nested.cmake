# One row of the table of configures (builds.cmake): the project configured
# afresh in WORK/build as the row says, and again if it says so, then what it
# must give.
#
#   cmake -DROW=row.cmake -DSOURCE=project -DWORK=folder -DGENERATOR=name
#         [-DMAKE_PROGRAM=path] -P nested.cmake
#
# The row's file sets, of the words of its decide_build line:
#   ROW_COMPILER   the compiler, found on PATH and given to each configure
#   ROW_NEEDS      programs that must be here too: a row whose compiler or
#                  programs are missing prints "skipped: " and the one missing
#   ROW_ARGS       the configure's arguments; ROW_AGAIN, those of a second one
#                  in the same folder, where the row has one
#   ROW_EXPECT     refused or configured, by the (last) configure's status
#   ROW_MATCH, ROW_NOT_MATCH  what the output, its lines joined, must and must
#                  not match; ROW_ONCE, what it may say at most once
#   ROW_CACHE      VARIABLE=value pairs of the cache
#   ROW_COMPONENT, ROW_INSTALLED  a component installed, and what it puts
#                  under the prefix
#   ROW_BUILD      the targets built: where decide is one, it prints the
#                  example's result, run as it is or through ROW_RUN, an
#                  emulator that configure made in the build folder
#   ROW_ABSENT     what the build folder must not hold once built
#   ROW_DEB        the .deb that cpack -G DEB makes, with a Depends that
#                  matches the regex after it (the whole build made first)
#   ROW_CTEST      the build's tests run, which must pass; where the output
#                  said ROW_ONCE, ctest must report a test skipped
#   ROW_ENV        what cmake -E env sets or unsets besides, for each command

cmake_minimum_required(VERSION 3.25)
include(${ROW})

foreach(program IN LISTS ROW_COMPILER ROW_NEEDS)
  string(MAKE_C_IDENTIFIER "${program}" id)
  find_program(found_${id} ${program} NO_CACHE)
  if(NOT found_${id})
    message("skipped: ${program} is not installed")
    return()
  endif()
endforeach()
# cpack packs nothing below a path with a '[' (packaging/pre-build.cmake
# refuses it), so a row that makes a .deb cannot hold there.
if(DEFINED ROW_DEB AND WORK MATCHES "[[]")
  message("skipped: cpack cannot pack in a folder whose path has a '[': ${WORK}")
  return()
endif()

file(REMOVE_RECURSE "${WORK}")
set(build ${WORK}/build)
set(generator -G "${GENERATOR}")
if(MAKE_PROGRAM)
  list(APPEND generator "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
set(compiler "")
if(DEFINED ROW_COMPILER)
  string(MAKE_C_IDENTIFIER "${ROW_COMPILER}" id)
  set(compiler -DCMAKE_CXX_COMPILER=${found_${id}})
endif()
# The row's own flags and compilers, not those that a packager's build (a
# dpkg-buildpackage, say) gives this one through the environment.
set(clean "")
foreach(name IN ITEMS CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS CMAKE_TOOLCHAIN_FILE CMAKE_BUILD_TYPE
                      CMAKE_GENERATOR DESTDIR DEB_HOST_ARCH DEB_HOST_GNU_TYPE DEB_HOST_MULTIARCH)
  list(APPEND clean --unset=${name})
endforeach()
set(clean ${CMAKE_COMMAND} -E env ${clean} ${ROW_ENV} LC_ALL=C)

# Runs the rest in the build folder's clean environment; sets failed and
# output, and fails the row with WHAT where ARGN's command fails.
function(run what)
  execute_process(COMMAND ${clean} ${ARGN} WORKING_DIRECTORY ${build}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
  if(failed AND what)
    message(FATAL_ERROR "${what} failed:\n${output}")
  endif()
  set(failed "${failed}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${build})
run("" ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} ${generator} -DBUILD_TESTING=OFF ${compiler} ${ROW_ARGS})
if(DEFINED ROW_AGAIN)
  if(failed)
    message(FATAL_ERROR "the first configure, with ${ROW_ARGS}, failed:\n${output}")
  endif()
  run("" ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} ${generator} ${compiler} ${ROW_AGAIN})
endif()
# CMake wraps its messages: the words, with any run of white space as one.
string(REGEX REPLACE "[ \n]+" " " words "${output}")

if(ROW_EXPECT STREQUAL "refused")
  if(NOT failed)
    message(FATAL_ERROR "configured, where it must be refused:\n${output}")
  endif()
elseif(failed)
  message(FATAL_ERROR "refused, where it must configure:\n${output}")
endif()
if(DEFINED ROW_MATCH AND NOT words MATCHES "${ROW_MATCH}")
  message(FATAL_ERROR "the output does not match [${ROW_MATCH}]:\n${output}")
endif()
if(DEFINED ROW_NOT_MATCH AND words MATCHES "${ROW_NOT_MATCH}")
  message(FATAL_ERROR "the output matches [${ROW_NOT_MATCH}], which it must not:\n${output}")
endif()
set(said 0)
if(DEFINED ROW_ONCE)
  string(REGEX MATCHALL "${ROW_ONCE}" said "${words}")
  list(LENGTH said said)
  if(said GREATER 1)
    message(FATAL_ERROR "the output says [${ROW_ONCE}] ${said} times, not once at most:\n${output}")
  endif()
endif()
if(ROW_EXPECT STREQUAL "refused")
  return()
endif()

set(wrong "")
foreach(pair IN LISTS ROW_CACHE)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${pair}")
  set(name ${CMAKE_MATCH_1})
  set(want "${CMAKE_MATCH_2}")
  file(STRINGS ${build}/CMakeCache.txt line REGEX "^${name}:[A-Z]+=")
  string(REGEX REPLACE "^[^=]*=" "" got "${line}")
  if(NOT got STREQUAL want)
    string(APPEND wrong "\n  ${name} is '${got}', not '${want}'")
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "the cache, configured with ${ROW_ARGS}:${wrong}")
endif()

# Into a prefix in WORK, under a DESTDIR in WORK as well: what the install
# would put outside the prefix lands under WORK/root, not on this machine.
if(DEFINED ROW_COMPONENT)
  run("the install of ${ROW_COMPONENT}" ${CMAKE_COMMAND} -E env DESTDIR=${WORK}/root
      ${CMAKE_COMMAND} --install ${build} --prefix ${WORK}/prefix --component ${ROW_COMPONENT})
  foreach(path IN LISTS ROW_INSTALLED)
    if(NOT EXISTS ${WORK}/root${WORK}/prefix/${path})
      file(GLOB_RECURSE put RELATIVE ${WORK}/root ${WORK}/root/*)
      message(FATAL_ERROR "the install of ${ROW_COMPONENT} put no ${path} under the prefix, but: ${put}")
    endif()
  endforeach()
endif()

if(DEFINED ROW_BUILD)
  run("the build of ${ROW_BUILD}" ${CMAKE_COMMAND} --build ${build} --target ${ROW_BUILD})
  if("decide" IN_LIST ROW_BUILD)
    file(WRITE ${WORK}/example "10 2 3 4 5 6\n")
    set(emulator "")
    if(DEFINED ROW_RUN)
      set(emulator ${build}/${ROW_RUN})
    endif()
    execute_process(COMMAND ${emulator} ${build}/decide INPUT_FILE ${WORK}/example
                    OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT output MATCHES "^58\n?$")
      message(FATAL_ERROR "decide ${ROW_RUN} ended with '${status}', printing '${output}' and '${error}', not 58")
    endif()
  endif()
  foreach(path IN LISTS ROW_ABSENT)
    if(EXISTS ${build}/${path})
      file(GLOB_RECURSE made RELATIVE ${build} ${build}/${path}/*)
      list(LENGTH made count)
      list(SUBLIST made 0 5 made)
      message(FATAL_ERROR "the build made ${path}, which it must not: ${count} files (${made}, ...)")
    endif()
  endforeach()
endif()

if(ROW_CTEST)
  run("" ${CMAKE_CTEST_COMMAND} --test-dir ${build} --parallel 4)
  if(failed)
    message(FATAL_ERROR "the build's tests failed:\n${output}")
  endif()
  if(said EQUAL 1 AND NOT output MATCHES "\\(Skipped\\)")
    message(FATAL_ERROR "configure said [${ROW_ONCE}], but no test skipped:\n${output}")
  endif()
endif()

if(DEFINED ROW_DEB)
  list(GET ROW_DEB 0 file)
  list(GET ROW_DEB 1 depends)
  run("the build" ${CMAKE_COMMAND} --build ${build})
  run("" ${CMAKE_CPACK_COMMAND} -G DEB)
  if(failed OR NOT EXISTS ${build}/${file})
    file(GLOB made RELATIVE ${build} ${build}/*.deb)
    message(FATAL_ERROR "cpack -G DEB made '${made}', not ${file}:\n${output}")
  endif()
  execute_process(COMMAND dpkg-deb -f ${build}/${file} Depends
                  OUTPUT_VARIABLE got OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT got MATCHES "${depends}")
    message(FATAL_ERROR "${file} depends on '${got}', which does not match '${depends}'")
  endif()
endif()
