# Checks that PROGRAM, built on the linux runtime, is what that runtime
# promises: a static PIE (ELF type DYN, so it is loaded at a random address)
# with no interpreter and no shared library, no relocation that its start-up
# would have to apply, no constructor that it would have to run, nothing in
# the RELRO part that the program uses, immediate binding, and a stack that
# is not executable.
#
#   cmake -DREADELF=readelf -DPROGRAM=path -P elf.cmake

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
expect("has relocations, which nothing would apply" "There are no relocations in this file")
forbid("has constructors, which nothing would run" "\\.(init_array|ctors|preinit_array|init)[ ]")
# Nothing protects the RELRO part at run time, so it must hold nothing that
# the program uses: no GOT and no relocated data, only .dynamic.
forbid("has a GOT or relocated read-only data, which nothing would protect"
       "\\.(got|got\\.plt|data\\.rel\\.ro|fini_array)[ ]")
expect("has no RELRO segment" "GNU_RELRO")
expect("is not bound immediately (-z now)" "\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]*NOW")
expect("has no GNU_STACK header" "GNU_STACK")
forbid("has an executable stack" "GNU_STACK[^\n]*RWE")
