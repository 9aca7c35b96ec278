# The install as a user makes it, from a build folder of the test's own (so
# that no record of the build's is touched): `cmake --install` to a prefix
# whose path has a space, the files there, the installed program on the
# README's example; an uninstall with another DESTDIR refused in its one
# line, removing nothing; the uninstall target, which removes the install
# and no folder that it did not make; and a second uninstall, by the target
# and by BUILD/uninstall, which says once that there is nothing to undo.
#
#   cmake -DSOURCE=project -DSCRATCH=folder -DGENERATOR=name -DMAKE=program
#         -DCOMPILER=path -P live.cmake

cmake_minimum_required(VERSION 3.25)
set(ENV{LC_ALL} C)
# The test's own, not what a packager's build gives this one.
foreach(name IN ITEMS DESTDIR CXXFLAGS LDFLAGS CMAKE_TOOLCHAIN_FILE CMAKE_BUILD_TYPE CMAKE_GENERATOR)
  unset(ENV{${name}})
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
set(build "${SCRATCH}/install build")
set(outer "${SCRATCH}/a prefix") # there before: the uninstall must leave it
set(prefix "${outer}/decide")
file(MAKE_DIRECTORY "${outer}")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} ended with ${status}:\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run("the configure" ${CMAKE_COMMAND} -S "${SOURCE}" -B "${build}" -G "${GENERATOR}" "-DCMAKE_MAKE_PROGRAM=${MAKE}"
    "-DCMAKE_CXX_COMPILER=${COMPILER}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF)
run("the build" ${CMAKE_COMMAND} --build "${build}")
run("the install" ${CMAKE_COMMAND} --install "${build}" --prefix "${prefix}")
foreach(file IN ITEMS bin/decide share/man/man1/decide.1.gz share/doc/decide/README.md share/doc/decide/LICENSE)
  if(NOT EXISTS "${prefix}/${file}")
    file(GLOB_RECURSE put "${prefix}/*")
    message(FATAL_ERROR "the install put no ${file} under the prefix, but: ${put}")
  endif()
endforeach()
file(WRITE "${SCRATCH}/example" "10 2 3 4 5 6\n")
execute_process(COMMAND "${prefix}/bin/decide" INPUT_FILE "${SCRATCH}/example"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "^58\n?$")
  message(FATAL_ERROR "the installed decide ended with ${status}, printing [${out}] and [${err}], not 58")
endif()

# Refused: the install was made without a DESTDIR. Its one line is the last
# thing said, and nothing is removed.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${SCRATCH}/elsewhere" "${build}/uninstall"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX REPLACE "\n$" "" said "${out}")
string(REGEX REPLACE ".*\n" "" last "${said}")
if(status EQUAL 0)
  message(FATAL_ERROR "an uninstall with another DESTDIR succeeded:\n${out}")
endif()
if(NOT last MATCHES "^decide uninstall: the install was without a DESTDIR, .*: nothing removed$"
   OR NOT EXISTS "${prefix}/bin/decide")
  message(FATAL_ERROR "a refused uninstall did not end with its one line, removing nothing:\n${out}")
endif()

run("the uninstall target" ${CMAKE_COMMAND} --build "${build}" --target uninstall)
if(EXISTS "${prefix}")
  file(GLOB_RECURSE left "${prefix}/*")
  message(FATAL_ERROR "the uninstall left ${prefix}: ${left}")
endif()
if(NOT IS_DIRECTORY "${outer}")
  message(FATAL_ERROR "the uninstall removed ${outer}, which it did not make")
endif()

# Nothing left to undo, which is no failure: said once, by either way.
foreach(way IN ITEMS target script)
  if(way STREQUAL "target")
    run("a second uninstall by the target" ${CMAKE_COMMAND} --build "${build}" --target uninstall)
  else()
    run("a second uninstall by BUILD/uninstall" "${build}/uninstall")
  endif()
  string(REGEX MATCHALL "(^|\n)decide uninstall: nothing to uninstall: " lines "${out}")
  list(LENGTH lines count)
  if(NOT count EQUAL 1 OR out MATCHES "CMake Error")
    message(FATAL_ERROR "a second uninstall (${way}) did not say in one line that there is nothing to undo:\n${out}")
  endif()
endforeach()
