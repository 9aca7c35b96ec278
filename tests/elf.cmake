# Checks that PROGRAM, built on the linux runtime, is what that runtime
# promises: a static PIE (ELF type DYN, so it is loaded at a random address)
# with no interpreter and no shared library, no relocation that its start-up
# cannot apply, no constructor that it would have to run, RELRO with immediate
# binding, and a stack that is not executable.
#
#   cmake -DREADELF=readelf -DPROGRAM=path [-DRELOCATIONS=none|relative] -P elf.cmake
#
# RELOCATIONS=none: the start-up applies none, so the binary must have none.

execute_process(COMMAND ${READELF} --wide --file-header --program-headers --dynamic --relocs
                        --section-headers ${PROGRAM}
                OUTPUT_VARIABLE elf RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}")
endif()

function(expect description regex)
  if(NOT elf MATCHES "${regex}")
    message(SEND_ERROR "${PROGRAM}: ${description}")
  endif()
endfunction()

function(forbid description regex)
  if(elf MATCHES "${regex}")
    message(SEND_ERROR "${PROGRAM}: ${description} (found '${CMAKE_MATCH_0}')")
  endif()
endfunction()

expect("is not position-independent (ELF type DYN)" "Type:[ ]+DYN")
forbid("asks for a dynamic loader" "INTERP")
forbid("needs a shared library" "\\(NEEDED\\)")
if(RELOCATIONS STREQUAL "none")
  expect("has relocations, which its start-up does not apply" "There are no relocations in this file")
endif()
# The start-up applies R_*_RELATIVE relocations itself, and no other kind.
string(REGEX MATCHALL "R_[A-Z0-9]+_[A-Z0-9_]+" relocations "${elf}")
foreach(type IN LISTS relocations)
  if(NOT type MATCHES "_RELATIVE$")
    message(SEND_ERROR "${PROGRAM}: has a relocation of type ${type}, which the start-up cannot apply")
  endif()
endforeach()
forbid("has constructors, which nothing would run" "\\.(init_array|ctors|preinit_array|init)[ ]")
expect("has no RELRO segment" "GNU_RELRO")
expect("is not bound immediately (-z now)" "\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]*NOW")
expect("has no GNU_STACK header" "GNU_STACK")
forbid("has an executable stack" "GNU_STACK[^\n]*RWE")
