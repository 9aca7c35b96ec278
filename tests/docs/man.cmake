# The man page as built: mandoc's lint finds no warning in it, and man shows
# it with its sections (EXIT STATUS among them).
#
#   cmake -DPAGE=decide.1 -DMANDOC=path -DMAN=path -P man.cmake

cmake_minimum_required(VERSION 3.25)
set(ENV{LC_ALL} C)
execute_process(COMMAND ${MANDOC} -T lint -W warning ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "mandoc -T lint -W warning ended with ${status}:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 MANPAGER=cat PAGER=cat ${MAN} -l ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE error)
if(NOT status EQUAL 0 OR NOT output MATCHES "(^|\n)EXIT STATUS\n")
  message(FATAL_ERROR "man -l ${PAGE} ended with ${status}, showing no EXIT STATUS:\n${output}${error}")
endif()
