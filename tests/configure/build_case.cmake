# One row of the table of builds (builds.cmake): the project configured in a
# folder of its own as the row says, and again if it says so, then what it
# must give: refused with its reason, or configured with the cache it names,
# and the targets it names built, decide printing the example's result.
#
#   cmake -DCASE=row.cmake -DSOURCE=project -DWORK=folder -DGENERATOR=name
#         -DMAKE=program -P build_case.cmake
#
# The row's file sets ROW_ARGS (the first configure's arguments), ROW_AGAIN
# (those of a second one in the same folder, if any), ROW_EXPECT (refused or
# configured), ROW_MATCH and ROW_NOT_MATCH (what the output, its lines joined,
# must and must not match), ROW_CACHE (VARIABLE=value pairs) and ROW_BUILD
# (targets).

cmake_minimum_required(VERSION 3.25)
include(${CASE})
set(ENV{LC_ALL} C)
file(REMOVE_RECURSE "${WORK}")

function(configure_project)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G ${GENERATOR}
                          -DCMAKE_MAKE_PROGRAM=${MAKE} -DBUILD_TESTING=OFF ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(result "${result}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

configure_project(${ROW_ARGS})
if(DEFINED ROW_AGAIN)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the first configure failed:\n${output}")
  endif()
  configure_project(${ROW_AGAIN})
endif()
# CMake wraps a message's lines: the words, whatever the spaces between them.
string(REGEX REPLACE "[ \n]+" " " words "${output}")

if(ROW_EXPECT STREQUAL "refused")
  if(result EQUAL 0)
    message(FATAL_ERROR "configured, where it must be refused:\n${output}")
  endif()
elseif(NOT result EQUAL 0)
  message(FATAL_ERROR "refused, where it must configure:\n${output}")
endif()
if(DEFINED ROW_MATCH AND NOT words MATCHES "${ROW_MATCH}")
  message(FATAL_ERROR "the output does not match [${ROW_MATCH}]:\n${output}")
endif()
if(DEFINED ROW_NOT_MATCH AND words MATCHES "${ROW_NOT_MATCH}")
  message(FATAL_ERROR "the output matches [${ROW_NOT_MATCH}], which it must not:\n${output}")
endif()

foreach(pair IN LISTS ROW_CACHE)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${pair}")
  set(variable ${CMAKE_MATCH_1})
  set(wanted "${CMAKE_MATCH_2}")
  file(STRINGS ${WORK}/CMakeCache.txt line REGEX "^${variable}:[A-Z]+=")
  string(REGEX REPLACE "^[^=]*=" "" value "${line}")
  if(NOT value STREQUAL wanted)
    message(FATAL_ERROR "the cache has ${variable}=${value}, not ${wanted}")
  endif()
endforeach()

if(ROW_BUILD)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target ${ROW_BUILD}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the build of ${ROW_BUILD} failed:\n${output}")
  endif()
  if("decide" IN_LIST ROW_BUILD)
    file(WRITE ${WORK}/example "10 2 3 4 5 6\n")
    execute_process(COMMAND ${WORK}/decide INPUT_FILE ${WORK}/example
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
    if(NOT result EQUAL 0 OR NOT output MATCHES "^58\n?$")
      message(FATAL_ERROR "decide on the example ended with [${result}], printing [${output}] "
        "and [${error}], not 58")
    endif()
  endif()
endif()
