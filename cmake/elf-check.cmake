# Checks that PROGRAM, built on the linux runtime, is what that runtime's
# start-up can run: a static PIE (ELF type DYN, so it is loaded at a random
# address) with no interpreter and no shared library, no relocation that the
# start-up cannot apply, no constructor that it would have to run, no
# thread-local storage, RELRO with immediate binding, no memory both writable
# and executable, and the control-flow protection that its objects were
# compiled for. Every program on the linux runtime is checked so as it is
# linked; a program that fails is removed, so that the build fails until it
# is fixed, rather than once.
#
#   cmake -DREADELF=readelf -DPROGRAM=path -DRELATIVE=R_X86_64_RELATIVE
#         [-DFEATURES="x86 feature: IBT, SHSTK"] [-DPACKED=ON] [-DKEEP=ON]
#         -P elf-check.cmake
#
# RELATIVE: the architecture's relative relocation, the one kind that the
# start-up applies, packed (DT_RELR) or not. PACKED: the relocations must be
# packed, as the linker was asked to. KEEP: leave a program that fails, for
# a test that expects the failure.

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
forbid("has relocations packed in Android's format" "\\(ANDROID_RELA?\\)")
forbid("has PLT relocations, which need a symbol or a call" "\\(JMPREL\\)")
if(PACKED)
  expect("has no packed relocations (DT_RELR)" "\\(RELR\\)")
endif()
forbid("has relocations in its code (TEXTREL)" "TEXTREL")
forbid("has a segment both writable and executable" "\n  LOAD [^\n]* [R ]WE ")
forbid("has constructors, which nothing would run"
       "\\(INIT\\)|\\((PRE)?INIT_ARRAYSZ\\)[ ]+[1-9]|\\.ctors[ ]")
forbid("has thread-local storage, which nothing would set up" "\n  TLS ")
expect("has no RELRO segment" "GNU_RELRO")
expect("is not bound immediately (-z now)" "\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]*NOW")
expect("has no GNU_STACK header" "GNU_STACK")
forbid("has an executable stack" "GNU_STACK[^\n]*RWE")
if(FEATURES)
  expect("is not marked '${FEATURES}', as its objects are" "${FEATURES}")
else()
  forbid("is marked for control-flow protection, which its objects were not compiled for"
         "(x86|AArch64) feature: [^\n]*(IBT|SHSTK|BTI|PAC)")
endif()
if(failures)
  if(NOT KEEP)
    file(REMOVE "${PROGRAM}")
  endif()
  message(FATAL_ERROR "${failures}the linux runtime's start-up cannot run it")
endif()
