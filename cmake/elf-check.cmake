# Checks that PROGRAM, built on the linux runtime, is what that runtime's
# start-up can run: a static PIE (ELF type DYN, so it is loaded at a random
# address) with no interpreter and no shared library, no relocation that the
# start-up cannot apply, no constructor that it would have to run, no
# thread-local storage, RELRO that ends on a page boundary and holds the GOT,
# with immediate binding, no memory both writable and executable, and the
# control-flow protection that its objects were compiled for. Every program
# on the linux runtime is checked so as it is linked; a program that fails is
# removed, so that the build fails until it is fixed, rather than once.
#
#   cmake -DREADELF=readelf -DPROGRAM=path -DRELATIVE=R_X86_64_RELATIVE
#         -DPAGE_SIZE=4096 [-DMARKS=IBT,SHSTK] [-DFEATURES=IBT,SHSTK] [-DPACKED=ON]
#         [-DKEEP=ON] -P elf-check.cmake
#
# RELATIVE: the architecture's relative relocation, the one kind that the
# start-up applies, packed (DT_RELR) or not. PAGE_SIZE: the largest page size
# the program may run with, on a multiple of which RELRO must end, so that
# the start-up can make all of it read-only. MARKS: the architecture's
# control-flow marks (IBT and SHSTK on x86-64, BTI and PAC on aarch64).
# FEATURES: those of them that the objects were compiled for, each of which
# the binary must carry, and no other. PACKED: the relocations must be
# packed, as the linker was asked to. KEEP: leave a program that fails, for a
# test that expects the failure.

execute_process(COMMAND ${READELF} --wide --file-header --program-headers --dynamic --relocs
                        --section-headers --notes ${PROGRAM}
                OUTPUT_VARIABLE elf RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}")
endif()

set(failures "")
function(expect description regex)
  if(NOT elf MATCHES "${regex}")
    set(failures "${failures}${PROGRAM}: ${description}\n" PARENT_SCOPE)
  endif()
endfunction()

function(forbid description regex)
  if(elf MATCHES "${regex}")
    set(failures "${failures}${PROGRAM}: ${description} (found '${CMAKE_MATCH_0}')\n" PARENT_SCOPE)
  endif()
endfunction()

expect("is not position-independent (ELF type DYN)" "Type:[ ]+DYN")
forbid("asks for a dynamic loader" "INTERP")
forbid("needs a shared library" "\\(NEEDED\\)")
string(REGEX MATCHALL "R_[A-Z0-9_]+" relocations "${elf}")
list(REMOVE_DUPLICATES relocations)
foreach(type IN LISTS relocations)
  if(NOT type STREQUAL RELATIVE)
    string(APPEND failures
      "${PROGRAM}: has a relocation of type ${type}, which the start-up cannot apply\n")
  endif()
endforeach()
forbid("has relocations of the old kind, without addends (DT_REL)" "\\(REL\\)|\\(RELSZ\\)")
# (readelf 2.40 does not name their tags, 0x6000000f to 0x60000012)
forbid("has relocations packed in Android's format"
       "\\((ANDROID_RELA?|Operating System specific: 600000(0f|1[0-2]))\\)")
forbid("has relocations packed under Android's RELR tags"
       "\\((ANDROID_RELR[A-Z]*|Operating System specific: 6fffe00[0-3])\\)")
forbid("has PLT relocations, which need a symbol or a call" "\\(JMPREL\\)")
if(PACKED)
  expect("has no packed relocations (DT_RELR)" "\\(RELR\\)")
endif()
forbid("has relocations in its code (TEXTREL)" "TEXTREL")
forbid("has a segment both writable and executable" "\n  LOAD [^\n]* [R ]WE ")
forbid("has constructors, which nothing would run"
       "\\(INIT\\)|\\((PRE)?INIT_ARRAYSZ\\)[ ]+[1-9]|\\.ctors[ ]")
forbid("has destructors, which nothing would run" "\\(FINI\\)|\\(FINI_ARRAYSZ\\)[ ]+[1-9]")
forbid("has thread-local storage, which nothing would set up" "\n  TLS ")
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
    string(APPEND failures
      "${PROGRAM}: RELRO ends at ${relro_end}, not on a multiple of ${PAGE_SIZE}\n")
  endif()
  string(REGEX MATCHALL "\\] \\.got(\\.plt)? +[A-Z]+ +[0-9a-f]+ [0-9a-f]+ [0-9a-f]+" gots "${elf}")
  foreach(got IN LISTS gots)
    string(REGEX MATCH "(\\.got[.a-z]*) +[A-Z]+ +([0-9a-f]+) [0-9a-f]+ ([0-9a-f]+)" got "${got}")
    math(EXPR got_start "0x${CMAKE_MATCH_2}")
    math(EXPR got_end "0x${CMAKE_MATCH_2} + 0x${CMAKE_MATCH_3}")
    if(got_start LESS relro_start OR got_end GREATER relro_end)
      string(APPEND failures "${PROGRAM}: ${CMAKE_MATCH_1} at 0x${CMAKE_MATCH_2} lies outside RELRO\n")
    endif()
  endforeach()
endif()
expect("is not bound immediately (-z now)" "\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]*NOW")
expect("has no GNU_STACK header" "GNU_STACK")
forbid("has an executable stack" "GNU_STACK[^\n]* [R ][W ]E ")
# The linker marks the binary for what every one of its objects is marked for.
if(elf MATCHES "[A-Za-z0-9]+ feature: ([^\n]*)")
  string(REPLACE ", " ";" marked "${CMAKE_MATCH_1}")
else()
  set(marked "")
endif()
string(REPLACE "," ";" FEATURES "${FEATURES}")
string(REPLACE "," ";" MARKS "${MARKS}")
foreach(mark IN LISTS MARKS)
  list(FIND FEATURES ${mark} expected)
  list(FIND marked ${mark} carried)
  if(expected GREATER -1 AND carried EQUAL -1)
    string(APPEND failures "${PROGRAM}: is not marked ${mark}, as its objects are\n")
  elseif(carried GREATER -1 AND expected EQUAL -1)
    string(APPEND failures "${PROGRAM}: is marked ${mark}, which its objects were not compiled for\n")
  endif()
endforeach()
if(failures)
  if(NOT KEEP)
    file(REMOVE "${PROGRAM}")
  endif()
  message(FATAL_ERROR "${failures}the linux runtime's start-up cannot run it")
endif()
