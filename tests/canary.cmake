# Runs PROGRAM (tests/canary.cpp), through EMULATOR if given, twice, and
# checks the canaries that it prints: its low byte is zero, the others are
# not all zero, and two runs differ.
#
#   cmake -DPROGRAM=path [-DEMULATOR=command] -P canary.cmake

foreach(run 1 2)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} INPUT_FILE /dev/null
                  OUTPUT_VARIABLE canary${run} RESULT_VARIABLE result)
  if(NOT result STREQUAL "0" OR NOT canary${run} MATCHES "^([0-9a-f]+)00\n$")
    message(FATAL_ERROR "${PROGRAM}: gave [${canary${run}}] with status ${result}, "
      "not a canary with a zero low byte")
  endif()
  if(CMAKE_MATCH_1 MATCHES "^0+$")
    message(FATAL_ERROR "${PROGRAM}: the canary ${canary${run}} is zero but for its low byte")
  endif()
endforeach()
if(canary1 STREQUAL canary2)
  message(FATAL_ERROR "${PROGRAM}: two runs gave the same canary ${canary1}")
endif()
