# Whether this machine runs what a cross build makes, with no emulator given:
# a probe built as the build's programs are is run. The kernel decides, as it
# would for the tests: natively, through binfmt_misc, or not at all.
#
#   decide_host_runs_target(RESULT)                 RESULT: ON or OFF

function(decide_host_runs_target result)
  set(${result} OFF PARENT_SCOPE)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/host-runs-target/probe${CMAKE_EXECUTABLE_SUFFIX})
  file(REMOVE ${probe})
  # Static where the target's C library allows it, so that an emulator run by
  # binfmt_misc needs none of the target's libraries on this machine, as the
  # linux runtime's programs need none.
  foreach(options IN ITEMS -static "")
    try_compile(linked SOURCE_FROM_CONTENT probe.cpp "int main() { return 0; }"
                LINK_OPTIONS ${options} COPY_FILE ${probe} NO_CACHE)
    if(linked)
      break()
    endif()
  endforeach()
  if(NOT linked)
    return()
  endif()
  # RESULT_VARIABLE holds the exit status, or why the program could not start.
  execute_process(COMMAND ${probe} RESULT_VARIABLE status TIMEOUT 60
                  OUTPUT_QUIET ERROR_QUIET)
  if(status STREQUAL "0")
    set(${result} ON PARENT_SCOPE)
  endif()
endfunction()
