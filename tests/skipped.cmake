# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST, which
# tests/CMakeLists.txt writes into the build folder's CTestCustom.cmake): says
# which tests skipped, and why, in ctest's own output, where a skip shows only
# as "Skipped" and its reason only under -V.
#
#   cmake -DJUNIT=Testing/Temporary/LastTest.junit.xml -P skipped.cmake
#
# It reads the run's JUnit report, which the test presets write
# (outputJUnitFile; ctest --output-junit elsewhere) and CTEST_CUSTOM_PRE_TEST
# removes first, so that no earlier run's is read: ctest's own log is not yet
# complete when this runs. A skipped test's reason is GoogleTest's message
# after "Skipped", or else the first line that the test wrote, or else
# ctest's (SKIP_RETURN_CODE=N).

cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${JUNIT}")
  return()
endif()
file(READ "${JUNIT}" text)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/lines.cmake") # held until shown
decide_lines(text "<testcase ")
set(cases "${text}")
list(POP_FRONT cases) # what comes before the first test

# XML's escapes, whose ";" is held too.
function(unxml var)
  set(text "${${var}}")
  string(REPLACE "&lt${decide_semi}" "<" text "${text}")
  string(REPLACE "&gt${decide_semi}" ">" text "${text}")
  string(REPLACE "&quot${decide_semi}" "\"" text "${text}")
  string(REPLACE "&apos${decide_semi}" "'" text "${text}")
  string(REPLACE "&amp${decide_semi}" "&" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

set(reasons "") # each reason once, in the order met
foreach(case IN LISTS cases)
  # Skipped, not "Not Run" (a test that could not start, which fails).
  if(NOT case MATCHES "<skipped message=\"(SKIP_[^\"]*)\"")
    continue()
  endif()
  set(reason "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^name=\"([^\"]*)\".*" "\\1" name "${case}")
  set(output "")
  if(case MATCHES "<system-out>(.*)</system-out>")
    set(output "${CMAKE_MATCH_1}")
  endif()
  string(FIND "${output}" ": Skipped\n" at)
  if(at GREATER_EQUAL 0)
    # GoogleTest's: "file:line: Skipped", the message, "[  SKIPPED ] name".
    math(EXPR at "${at} + 10")
    string(SUBSTRING "${output}" ${at} -1 output)
    string(FIND "${output}" "\n${decide_open}  SKIPPED ${decide_close} " end)
    string(SUBSTRING "${output}" 0 ${end} output)
    string(STRIP "${output}" output)
    string(REGEX REPLACE "[ \n]+" " " reason "${output}")
  elseif(output MATCHES "^[ \n]*([^\n]+)")
    set(reason "${CMAKE_MATCH_1}")
  endif()
  unxml(reason)
  unxml(name)
  string(SHA1 key "${reason}")
  if(NOT DEFINED skipped_${key})
    list(APPEND reasons "${reason}")
    set(skipped_${key} "")
  endif()
  list(APPEND skipped_${key} "${name}")
endforeach()

if(NOT reasons)
  return()
endif()
set(said "Tests skipped, and why:\n")
foreach(reason IN LISTS reasons)
  string(SHA1 key "${reason}")
  list(LENGTH skipped_${key} count)
  decide_unhold(reason)
  decide_unhold(skipped_${key})
  set(shown 0)
  foreach(name IN LISTS skipped_${key})
    if(shown EQUAL 3 AND count GREATER 4)
      math(EXPR rest "${count} - 3")
      string(APPEND said "  and ${rest} more\n")
      break()
    endif()
    string(APPEND said "  ${name}\n")
    math(EXPR shown "${shown} + 1")
  endforeach()
  string(APPEND said "    ${reason}\n")
endforeach()
message("${said}")
