# Checks that PROGRAM, built on the linux runtime, is what that runtime
# promises: a static PIE (ELF type DYN, so it is loaded at a random address)
# with no interpreter and no shared library, no relocation that its start-up
# cannot apply, no constructor that it would have to run, RELRO that ends on
# a page boundary and holds the GOT, with immediate binding, no memory both
# writable and executable, and the control-flow protection that its objects
# were compiled for.
#
#   cmake -DREADELF=readelf -DPROGRAM=path -DRELATIVE=R_X86_64_RELATIVE
#         -DPAGE_SIZE=4096 [-DFEATURES="x86 feature: IBT, SHSTK"] [-DPACKED=ON]
#         -P elf.cmake
#
# RELATIVE: the architecture's relative relocation, the one kind that the
# start-up applies, packed (DT_RELR) or not. PAGE_SIZE: the largest page size
# the program may run with, on a multiple of which RELRO must end, so that
# the start-up can make all of it read-only. PACKED: the relocations must be
# packed, as the linker was asked to.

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
# The start-up protects the pages wholly inside RELRO, and a page at its end
# that is only partly inside would stay writable: RELRO must end on a page
# boundary at every page size, and hold the GOT, where the canary's address
# may be.
if(elf MATCHES "\n  GNU_RELRO +0x[0-9a-f]+ (0x[0-9a-f]+) 0x[0-9a-f]+ 0x[0-9a-f]+ (0x[0-9a-f]+)")
  math(EXPR relro_start "${CMAKE_MATCH_1}")
  math(EXPR relro_end "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2}")
  math(EXPR past "${relro_end} % ${PAGE_SIZE}")
  if(NOT past EQUAL 0)
    math(EXPR relro_end "${relro_end}" OUTPUT_FORMAT HEXADECIMAL)
    message(SEND_ERROR "${PROGRAM}: RELRO ends at ${relro_end}, not on a multiple of ${PAGE_SIZE}")
  endif()
  string(REGEX MATCHALL "\\] \\.got(\\.plt)? +[A-Z]+ +[0-9a-f]+ [0-9a-f]+ [0-9a-f]+" gots "${elf}")
  foreach(got IN LISTS gots)
    string(REGEX MATCH "(\\.got[.a-z]*) +[A-Z]+ +([0-9a-f]+) [0-9a-f]+ ([0-9a-f]+)" got "${got}")
    math(EXPR got_start "0x${CMAKE_MATCH_2}")
    math(EXPR got_end "0x${CMAKE_MATCH_2} + 0x${CMAKE_MATCH_3}")
    if(got_start LESS relro_start OR got_end GREATER relro_end)
      message(SEND_ERROR "${PROGRAM}: ${CMAKE_MATCH_1} at 0x${CMAKE_MATCH_2} lies outside RELRO")
    endif()
  endforeach()
endif()
expect("is not bound immediately (-z now)" "\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]*NOW")
expect("has no GNU_STACK header" "GNU_STACK")
forbid("has an executable stack" "GNU_STACK[^\n]*RWE")
if(FEATURES)
  expect("is not marked '${FEATURES}', as its objects are" "${FEATURES}")
else()
  forbid("is marked for control-flow protection, which its objects were not compiled for"
         "(x86|AArch64) feature: [^\n]*(IBT|SHSTK|BTI|PAC)")
endif()
