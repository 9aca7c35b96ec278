# Runs PROGRAM, through EMULATOR if given, and checks that a signal ended it
# (RESULT as CMake words it, such as "Subprocess aborted"), with OUT on
# standard output and ERR at the start of standard error (an emulator may add
# its own report of the signal after it), or, given ERR_REGEX, a first line of
# standard error that matches it.
#
# CONFINED, if given, is confined.cpp's program, which runs it: a program
# whose abort regressed then signals no other process. Where it cannot
# confine, the run is left out, with the reason.
#
#   cmake -DPROGRAM=path [-DEMULATOR=command] [-DCONFINED=path] -DRESULT=words
#         -DOUT=text (-DERR=text | -DERR_REGEX=regex) -P expect_death.cmake

string(REPLACE "\\n" "\n" OUT "${OUT}")
string(REPLACE "\\n" "\n" ERR "${ERR}")
if(CONFINED)
  execute_process(COMMAND ${CONFINED} --probe OUTPUT_QUIET ERROR_VARIABLE why RESULT_VARIABLE failed)
  if(failed)
    message("${PROGRAM} cannot be confined here: ${why}")
    return()
  endif()
endif()
execute_process(COMMAND ${CONFINED} ${EMULATOR} ${PROGRAM} INPUT_FILE /dev/null
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
if(DEFINED ERR_REGEX)
  string(REPLACE "\\n" "\n" ERR_REGEX "${ERR_REGEX}")
  string(REGEX MATCH "^[^\n]*\n" err_start "${err}")
  if(err_start MATCHES "${ERR_REGEX}")
    set(ERR "${err_start}")
  else()
    set(ERR "a line that matches ${ERR_REGEX}")
  endif()
else()
  string(LENGTH "${ERR}" length)
  string(SUBSTRING "${err}" 0 ${length} err_start)
endif()
if(NOT result STREQUAL RESULT OR NOT out STREQUAL OUT OR NOT err_start STREQUAL ERR)
  message(FATAL_ERROR "${PROGRAM}: ended with [${result}], expected [${RESULT}]\n"
    "standard output: [${out}], expected [${OUT}]\n"
    "standard error: [${err}], expected it to begin with [${ERR}]")
endif()
