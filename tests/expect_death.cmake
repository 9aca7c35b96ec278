# Runs PROGRAM, through EMULATOR if given, and checks that a signal ended it
# (RESULT as CMake words it, such as "Subprocess aborted"), with OUT on
# standard output and ERR at the start of standard error (an emulator may add
# its own report of the signal after it).
#
#   cmake -DPROGRAM=path [-DEMULATOR=command] -DRESULT=words -DOUT=text -DERR=text
#         -P expect_death.cmake

string(REPLACE "\\n" "\n" OUT "${OUT}")
string(REPLACE "\\n" "\n" ERR "${ERR}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} INPUT_FILE /dev/null
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
string(LENGTH "${ERR}" length)
string(SUBSTRING "${err}" 0 ${length} err_start)
if(NOT result STREQUAL RESULT OR NOT out STREQUAL OUT OR NOT err_start STREQUAL ERR)
  message(FATAL_ERROR "${PROGRAM}: ended with [${result}], expected [${RESULT}]\n"
    "standard output: [${out}], expected [${OUT}]\n"
    "standard error: [${err}], expected it to begin with [${ERR}]")
endif()
