# Checks that PROGRAM, built on the linux runtime, is what that runtime
# promises: a static PIE (ELF type DYN, so it is loaded at a random address)
# with no interpreter and no shared library, no relocation that its start-up
# cannot apply, no constructor that it would have to run, RELRO with immediate
# binding, no memory both writable and executable, and the control-flow
# protection that its objects were compiled for.
#
#   cmake -DREADELF=readelf -DPROGRAM=path -DRELATIVE=R_X86_64_RELATIVE
#         [-DFEATURES=IBT,SHSTK] [-DPACKED=ON] -P elf.cmake
#
# RELATIVE: the architecture's relative relocation, the one kind that the
# start-up applies, packed (DT_RELR) or not. FEATURES: the control-flow marks
# that the objects were compiled for (IBT and SHSTK on x86-64, BTI and PAC on
# aarch64), each of which the binary must carry, and no other. PACKED: the
# relocations must be packed, as the linker was asked to.

execute_process(COMMAND ${READELF} --wide --file-header --program-headers --dynamic --relocs
                        --section-headers --notes ${PROGRAM}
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
string(REGEX MATCHALL "R_[A-Z0-9_]+" relocations "${elf}")
foreach(type IN LISTS relocations)
  if(NOT type STREQUAL RELATIVE)
    message(SEND_ERROR "${PROGRAM}: has a relocation of type ${type}, which the start-up cannot apply")
  endif()
endforeach()
if(PACKED)
  expect("has no packed relocations (DT_RELR)" "\\(RELR\\)")
endif()
forbid("has relocations in its code (TEXTREL)" "TEXTREL")
forbid("has a segment both writable and executable" "\n  LOAD [^\n]* [R ]WE ")
forbid("has constructors, which nothing would run" "\\.(init_array|ctors|preinit_array|init)[ ]")
expect("has no RELRO segment" "GNU_RELRO")
expect("is not bound immediately (-z now)" "\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]*NOW")
expect("has no GNU_STACK header" "GNU_STACK")
forbid("has an executable stack" "GNU_STACK[^\n]*RWE")
# The linker marks the binary for what every one of its objects is marked for.
if(elf MATCHES "(x86|AArch64) feature: ([^\n]*)")
  string(REPLACE ", " ";" marked "${CMAKE_MATCH_2}")
else()
  set(marked "")
endif()
string(REPLACE "," ";" FEATURES "${FEATURES}")
foreach(mark IBT SHSTK BTI PAC)
  list(FIND FEATURES ${mark} expected)
  list(FIND marked ${mark} carried)
  if(expected GREATER -1 AND carried EQUAL -1)
    message(SEND_ERROR "${PROGRAM}: is not marked ${mark}, as its objects are")
  elseif(carried GREATER -1 AND expected EQUAL -1)
    message(SEND_ERROR "${PROGRAM}: is marked ${mark}, which its objects were not compiled for")
  endif()
endforeach()
