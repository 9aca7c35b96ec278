# What the start-up cannot do, a row each: a program that has it, made by
# refused.cpp with REFUSED_<variant> (or by a further command), the words in
# which the check of every link turns it away (FILE: made by a command as
# NAME/refused-NAME instead), and the words after
# "decide: cannot start: " of the one line that the start-up writes before
# it ends the run by SIGABRT, main unrun.
function(decide_refusal name variant link_options check_says start_says)
  set(program refused-${name})
  if(variant STREQUAL "FILE")
    set(program ${CMAKE_CURRENT_BINARY_DIR}/${name}/${program})
  else()
    decide_add_program(${program} linux REFUSED_AT_START refused.cpp)
    if(variant)
      target_compile_definitions(${program} PRIVATE REFUSED_${variant})
    endif()
    target_link_options(${program} PRIVATE ${link_options})
    add_dependencies(startup_programs ${program})
  endif()
  decide_elf_check(link_check_refuses_${name} ${program})
  string(REPLACE " " "[ \n]+" check_says "${check_says}") # CMake wraps its messages
  set_tests_properties(startup.link_check_refuses_${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${check_says}")
  decide_expect_death(start_up_refuses_${name} ${program} "Subprocess aborted" ""
    "REGEX:^decide: cannot start: (${start_says})\\n$")
endfunction()
include(CheckLinkerFlag)
decide_refusal(constructors CONSTRUCTOR "" "has constructors" "constructors \\(DT_INIT_ARRAY\\)")
decide_refusal(thread_local_storage TLS "" "thread-local storage" "thread-local storage")
target_compile_options(refused-thread_local_storage PRIVATE -fPIC)
decide_refusal(text_relocations TEXT_RELOCATION LINKER:-z,notext "TEXTREL" "DT_TEXTREL")
# An IFUNC's relocation is a PLT one, or where a linker puts it with the
# others, one of its own type.
decide_refusal(ifunc IFUNC "" "R_[A-Z0-9_]*_IRELATIVE" "PLT relocations|relocation type [0-9]+")
# No linker makes a relocation of another type in a static PIE of its own:
# a program with a relative one, changed in the file.
decide_add_program(retype-base linux refused.cpp)
target_compile_definitions(retype-base PRIVATE REFUSED_RETYPED)
set(retyped ${CMAKE_CURRENT_BINARY_DIR}/retyped/refused-retyped) # as decide_refusal finds it
add_custom_command(OUTPUT ${retyped}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/retyped
  COMMAND ${CMAKE_COMMAND} -DREADELF=${DECIDE_READELF} -DPROGRAM=$<TARGET_FILE:retype-base>
          -DOUTPUT=${retyped}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/retype.cmake
  DEPENDS retype-base ${CMAKE_CURRENT_SOURCE_DIR}/retype.cmake VERBATIM)
add_custom_target(refused-retyped-program ALL DEPENDS ${retyped})
add_dependencies(startup_programs refused-retyped-program)
decide_refusal(retyped FILE "" "has a relocation of type R_" "relocation type 1")
# The old relocations and Android's packed ones, where the linker makes
# them (lld); a linker warns of what it ignores, so a warning fails the
# check. The odd address keeps the relocation out of DT_RELR where the
# build packs relative relocations.
check_linker_flag(CXX LINKER:--fatal-warnings,-z,rel DECIDE_LINKS_REL)
if(DECIDE_LINKS_REL)
  decide_refusal(rel RETYPED LINKER:-z,rel "DT_REL" "DT_REL")
endif()
check_linker_flag(CXX LINKER:--fatal-warnings,--pack-dyn-relocs=android DECIDE_PACKS_ANDROID)
if(DECIDE_PACKS_ANDROID)
  decide_refusal(android RETYPED LINKER:--pack-dyn-relocs=android "Android"
    "DT_ANDROID_RELA?")
endif()
# RELRO that cannot be made read-only, which strace's fault injection
# shows natively.
if(DECIDE_STRACE AND NOT CMAKE_CROSSCOMPILING)
  decide_expect_death(start_up_refuses_relro_it_cannot_protect relro "Subprocess aborted" ""
    "REGEX:^decide: cannot start: RELRO could not be protected: Operation not permitted\\n$"
    "${DECIDE_STRACE};-qq;-o;/dev/null;-e;inject=mprotect:error=EPERM")
endif()
# A loader, which runs before the start-up: this machine's, that of the
# cmake running here, so only in a native build.
if(NOT CMAKE_CROSSCOMPILING)
  execute_process(COMMAND ${DECIDE_READELF} --wide --program-headers ${CMAKE_COMMAND}
                  OUTPUT_VARIABLE cmake_headers)
  if(cmake_headers MATCHES "program interpreter: ([^]\n]+)\]")
    decide_refusal(interpreter "" LINKER:--dynamic-linker=${CMAKE_MATCH_1} "dynamic loader"
      "PT_INTERP")
  endif()
endif()

# One object compiled without the marks: the linker leaves them off the
# binary, and the check must name each one lost.
if(DECIDE_ELF_FEATURES)
  set(unmarked ${decide_arch_unmarked})
  decide_add_program(unmarked linux REFUSED_AT_START relro.cpp)
  # At the link as well, for the code that LTO makes there.
  target_compile_options(unmarked PRIVATE ${unmarked})
  target_link_options(unmarked PRIVATE ${unmarked})
  add_dependencies(startup_programs unmarked)
  decide_elf_check(binary_check_rejects_a_mark_that_one_object_lacks unmarked)
  string(REPLACE "," ",.*not[ \n]+marked[ \n]+" lost "${DECIDE_ELF_FEATURES}")
  set_tests_properties(startup.binary_check_rejects_a_mark_that_one_object_lacks PROPERTIES
    PASS_REGULAR_EXPRESSION "not[ \n]+marked[ \n]+${lost},")
endif()
