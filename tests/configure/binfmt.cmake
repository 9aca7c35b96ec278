# Whether a cross build with no emulator finds that this machine runs its
# programs (cmake/host-runs-target.cmake), a row each: a project that only
# asks, configured for this machine, which runs its programs, and for a
# foreign architecture, which it runs only where binfmt_misc has an entry.
#
#   cmake -DSOURCE=folder -DWORK=folder -DGENERATOR=Ninja [-DMAKE=ninja] -P binfmt.cmake

cmake_policy(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/project")
file(WRITE "${WORK}/project/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(probe CXX)
include([==[${SOURCE}/cmake/host-runs-target.cmake]==])
decide_host_runs_target(runs)
file(WRITE \${CMAKE_BINARY_DIR}/runs \${runs})
")

set(failures "")
function(row name expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${WORK}/project" -B "${WORK}/${name}" -G "${GENERATOR}"
                          "-DCMAKE_MAKE_PROGRAM=${MAKE}" ${ARGN}
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
  if(failed)
    set(failures "${failures}\n  ${name}: configure failed:\n${output}" PARENT_SCOPE)
    return()
  endif()
  file(READ "${WORK}/${name}/runs" runs)
  if(NOT runs STREQUAL expected)
    set(failures "${failures}\n  ${name}: ${runs}, expected ${expected}" PARENT_SCOPE)
  endif()
endfunction()

row(this_machine ON)
# Cross settings for this machine's own compiler: the kernel runs it natively.
row(this_machine_as_a_cross_build ON -DCMAKE_SYSTEM_NAME=Linux)
# binfmt_misc with no entry, or not mounted (no status file), runs no foreign
# program; with entries, which architecture they run is the kernel's to say.
file(GLOB entries /proc/sys/fs/binfmt_misc/*)
list(REMOVE_ITEM entries /proc/sys/fs/binfmt_misc/status /proc/sys/fs/binfmt_misc/register)
# A script has no CMAKE_HOST_SYSTEM_PROCESSOR: the machine's own, asked.
cmake_host_system_information(RESULT host QUERY OS_PLATFORM)
foreach(processor IN ITEMS aarch64 s390x x86_64)
  if(NOT processor STREQUAL host)
    find_program(FOREIGN ${processor}-linux-gnu-g++)
  endif()
endforeach()
set(skipped "")
if(NOT FOREIGN)
  set(skipped "no compiler for a foreign architecture")
elseif(entries)
  set(skipped "binfmt_misc has entries here (${entries}), which may run the foreign program")
else()
  row(foreign_architecture OFF -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_CXX_COMPILER=${FOREIGN})
endif()

if(failures)
  message(FATAL_ERROR "decide_host_runs_target:${failures}")
endif()
if(skipped)
  message("skipped: the foreign row: ${skipped}")
endif()
