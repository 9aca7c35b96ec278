# Runs PROGRAM and ORACLE (error_words.cpp on the linux runtime and on
# the C library), through EMULATOR if given, and checks that they give the
# same words for every error number: the first number they differ on, if any.
#
#   cmake -DPROGRAM=path -DORACLE=path [-DEMULATOR=command] -P error_words.cmake

foreach(program PROGRAM ORACLE)
  execute_process(COMMAND ${EMULATOR} ${${program}} INPUT_FILE /dev/null
                  OUTPUT_VARIABLE words_${program} RESULT_VARIABLE result)
  if(NOT result STREQUAL "0")
    message(FATAL_ERROR "${${program}}: ended with [${result}]")
  endif()
endforeach()
if(NOT words_PROGRAM STREQUAL words_ORACLE)
  string(REPLACE ";" "\\;" words_PROGRAM "${words_PROGRAM}")
  string(REPLACE ";" "\\;" words_ORACLE "${words_ORACLE}")
  string(REPLACE "\n" ";" lines "${words_PROGRAM}")
  string(REPLACE "\n" ";" expected "${words_ORACLE}")
  list(LENGTH lines count)
  list(LENGTH expected expected_count)
  foreach(line IN ZIP_LISTS lines expected)
    if(NOT line_0 STREQUAL line_1)
      message(FATAL_ERROR "${PROGRAM}: gave [${line_0}] where the C library gives [${line_1}] "
        "(${count} lines, and ${expected_count} of the C library's)")
    endif()
  endforeach()
  message(FATAL_ERROR "${PROGRAM}: gave ${count} lines, the C library ${expected_count}")
endif()
string(REGEX MATCHALL "\n" lines "${words_PROGRAM}")
list(LENGTH lines count)
if(NOT count EQUAL 4095)
  message(FATAL_ERROR "${PROGRAM}: gave ${count} lines, not one for each of 1 to 4095")
endif()
