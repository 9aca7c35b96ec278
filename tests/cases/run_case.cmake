# Runs one end-to-end case of cases.cmake against the built program, through
# the emulator when there is one, and compares what it gives.
#
#   cmake -DPROGRAM=path [-DEMULATOR=command] -DCASE=name [-DWINDOWS=ON]
#         -DCASES=cases.cmake -P run_case.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/install-record.cmake) # decide_unhex

function(decide_case name input out err status)
  if(NOT name STREQUAL CASE)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 5 arg "" "WINDOWS_OUT;WINDOWS_ERR;WINDOWS_STATUS" "")
  if(WINDOWS)
    # Each field that the case gives for Windows, on its own. Not in name,
    # which names the case's files: cases run at once must not share them.
    foreach(field out err status)
      string(TOUPPER ${field} upper)
      if(DEFINED arg_WINDOWS_${upper})
        set(${field} "${arg_WINDOWS_${upper}}")
      endif()
    endforeach()
    string(REPLACE "\n" "\r\n" err "${err}")
  endif()

  # \xHH to the byte HH.
  while(input MATCHES "\\\\x([0-9A-Fa-f][0-9A-Fa-f])")
    decide_unhex(char ${CMAKE_MATCH_1})
    string(REPLACE "\\x${CMAKE_MATCH_1}" "${char}" input "${input}")
  endwhile()
  string(MAKE_C_IDENTIFIER "${PROGRAM}-${name}" file)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${file}.in")
  file(WRITE "${file}" "${input}")

  # Through files: execute_process would turn CR LF into LF in a variable.
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} INPUT_FILE "${file}" OUTPUT_FILE "${file}.out"
                  ERROR_FILE "${file}.err" RESULT_VARIABLE got_status)
  # As bytes: file(READ) as text would drop the CR of a CR LF.
  file(READ "${file}.out" got_out_bytes HEX)
  file(READ "${file}.err" got_err_bytes HEX)
  string(HEX "${out}" out_bytes)
  string(HEX "${err}" err_bytes)
  if(NOT got_out_bytes STREQUAL out_bytes OR NOT got_err_bytes STREQUAL err_bytes
     OR NOT got_status STREQUAL status)
    file(READ "${file}.out" got_out)
    file(READ "${file}.err" got_err)
    file(REMOVE "${file}" "${file}.out" "${file}.err")
    message(FATAL_ERROR "case ${name}:\n"
      "  standard output: [${got_out}], expected [${out}]\n"
      "  standard error:  [${got_err}], expected [${err}]\n"
      "  exit status:     ${got_status}, expected ${status}\n"
      "  bytes on standard error: ${got_err_bytes}, expected ${err_bytes}")
  endif()
  file(REMOVE "${file}" "${file}.out" "${file}.err")
endfunction()

include("${CASES}")
