# Makes the build's packages as a user makes them, by cpack in the build
# folder, but into PACKAGES, the tests' own folder: cpack's log is kept
# beside them (cpack.log) for the rows that read what it said.
#
#   cmake -DCPACK=cpack -DBUILD=folder -DPACKAGES=folder "-DGENERATORS=DEB;RPM;TGZ"
#         [-DSKIP=reason] -P make.cmake

cmake_policy(VERSION 3.25) # a script run by -P has no policies of its own

if(SKIP)
  message("skipped: ${SKIP}")
  return()
endif()

file(REMOVE_RECURSE "${PACKAGES}")
file(MAKE_DIRECTORY "${PACKAGES}")
set(log "")
foreach(generator IN LISTS GENERATORS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
                          "${CPACK}" --config "${BUILD}/CPackConfig.cmake" -G ${generator} -B "${PACKAGES}"
                  WORKING_DIRECTORY "${BUILD}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE failed)
  string(APPEND log "${out}")
  message("${out}")
  if(failed)
    file(WRITE "${PACKAGES}/cpack.log" "${log}")
    message(FATAL_ERROR "cpack -G ${generator} failed")
  endif()
endforeach()
file(WRITE "${PACKAGES}/cpack.log" "${log}")
