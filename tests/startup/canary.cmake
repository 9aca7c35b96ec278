# Runs PROGRAM (canary.cpp), through EMULATOR if given, eight times,
# and checks the canaries that it prints: the low byte is zero, and each other
# byte takes more than one value over the runs, so that the canary is made of
# all of its random bytes, not only some of them. Eight runs leave a byte the
# same by chance once in 2^56.
#
#   cmake -DPROGRAM=path [-DEMULATOR=command] -P canary.cmake

set(runs 8)
set(canaries "")
foreach(run RANGE 1 ${runs})
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} INPUT_FILE /dev/null
                  OUTPUT_VARIABLE canary RESULT_VARIABLE result)
  if(NOT result STREQUAL "0" OR NOT canary MATCHES "^([0-9a-f]+)00\n$")
    message(FATAL_ERROR "${PROGRAM}: gave [${canary}] with status ${result}, "
      "not a canary with a zero low byte")
  endif()
  string(STRIP "${canary}" canary)
  list(APPEND canaries ${canary})
endforeach()
# Byte by byte, from the highest: two hexadecimal digits each.
string(LENGTH "${canary}" digits)
math(EXPR last "${digits} - 4")
foreach(offset RANGE 0 ${last} 2)
  set(values "")
  foreach(canary IN LISTS canaries)
    string(SUBSTRING "${canary}" ${offset} 2 byte)
    list(APPEND values ${byte})
  endforeach()
  list(REMOVE_DUPLICATES values)
  list(LENGTH values count)
  if(count LESS 2)
    math(EXPR byte "(${digits} - ${offset}) / 2 - 1")
    message(FATAL_ERROR "${PROGRAM}: byte ${byte} of the canary was ${values} in all of "
      "${runs} runs: ${canaries}")
  endif()
endforeach()
