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
  # An edit after the build that no link makes, whose readelf listing the
  # link check does not read for it: no check_says, the start-up's test alone.
  if(NOT check_says STREQUAL "")
    decide_wrapped(check_says "${check_says}")
    decide_elf_check(link_check_refuses_${name} ${program} "${check_says}")
  endif()
  decide_expect_death(start_up_refuses_${name} ${program} "Subprocess aborted" ""
    "REGEX:^decide: cannot start: (${start_says})\\n$")
endfunction()
include(CheckLinkerFlag)
decide_refusal(constructors CONSTRUCTOR "" "has constructors" "constructors \\(DT_INIT_ARRAY\\)")
decide_refusal(thread_local_storage TLS "" "thread-local storage" "thread-local storage")
target_compile_options(refused-thread_local_storage PRIVATE -fPIC)
# The linker marks them twice, by a tag and by a flag, and the link check
# refuses each; the start-up names the first it meets, which depends on the
# linker's order of tags.
decide_refusal(text_relocations TEXT_RELOCATION LINKER:-z,notext
  "has relocations in its code [(]DT_TEXTREL[)].*has relocations in its code [(]DT_FLAGS[^)]*TEXTREL"
  "DT_TEXTREL|DF_TEXTREL")
# An IFUNC's relocation is a PLT one, or where a linker puts it with the
# others, one of its own type.
decide_refusal(ifunc IFUNC "" "R_[A-Z0-9_]*_IRELATIVE" "PLT relocations|relocation type [0-9]+")
# No linker makes a relocation of another type in a static PIE of its own:
# a program with a relative one, changed in the file, to type 1 (another
# type on each architecture) and to one that no architecture has, which
# readelf cannot name.
decide_add_program(retype-base linux refused.cpp)
target_compile_definitions(retype-base PRIVATE REFUSED_RETYPED)
set(retypings
  retyped 1 "has a relocation of type R_"
  retyped_unnamed 32767 "has a relocation of type 32767, which readelf cannot name")
while(retypings)
  list(POP_FRONT retypings name type check_says)
  set(retyped ${CMAKE_CURRENT_BINARY_DIR}/${name}/refused-${name}) # as decide_refusal finds it
  add_custom_command(OUTPUT ${retyped}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -DREADELF=${DECIDE_READELF} -DPROGRAM=$<TARGET_FILE:retype-base>
            -DOUTPUT=${retyped} -DTYPE=${type}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/retype.cmake
    DEPENDS retype-base ${CMAKE_CURRENT_SOURCE_DIR}/retype.cmake VERBATIM)
  add_custom_target(refused-${name}-program ALL DEPENDS ${retyped})
  add_dependencies(startup_programs refused-${name}-program)
  decide_refusal(${name} FILE "" "${check_says}" "relocation type ${type}")
endwhile()
# Constructors and destructors in each of their forms, which a link makes.
decide_refusal(init INIT LINKER:-init=refused_init_or_fini "has constructors"
  "constructors \\(DT_INIT\\)")
decide_refusal(preinit_array PREINIT_ARRAY "" "has constructors"
  "constructors \\(DT_PREINIT_ARRAY\\)")
decide_refusal(fini FINI LINKER:-fini=refused_init_or_fini "has destructors"
  "destructors \\(DT_FINI\\)")
decide_refusal(destructors DESTRUCTOR "" "has destructors" "destructors \\(DT_FINI_ARRAY\\)")
# An executable stack, as a link makes it.
decide_refusal(executable_stack "" LINKER:-z,execstack "executable stack" "an executable stack")
# Copies of a program changed after its build, by patch.cmake: NAME, what the
# copy is made from (a target), the edit, the words of the link check ("" for
# none) and of the start-up, as decide_refusal takes them.
function(decide_patched_refusal name base edit check_says start_says)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name}/refused-${name}) # as decide_refusal finds it
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -DREADELF=${DECIDE_READELF} -DPROGRAM=$<TARGET_FILE:${base}>
            -DOUTPUT=${copy} "-DEDIT=${edit}" -P ${CMAKE_CURRENT_SOURCE_DIR}/patch.cmake
    DEPENDS ${base} ${CMAKE_CURRENT_SOURCE_DIR}/patch.cmake VERBATIM)
  add_custom_target(refused-${name}-program ALL DEPENDS ${copy})
  add_dependencies(startup_programs refused-${name}-program)
  decide_refusal(${name} FILE "" "${check_says}" "${start_says}")
endfunction()
# The program headers: RELRO, the stack, the segments.
decide_patched_refusal(relro_removed retype-base "header;GNU_RELRO;type;=;0"
  "has no RELRO segment" "no PT_GNU_RELRO")
decide_patched_refusal(relro_off_a_page_boundary retype-base "header;GNU_RELRO;memsz;+;-8"
  "RELRO ends at" "RELRO does not end on a page boundary")
decide_patched_refusal(stack_made_executable retype-base "header;GNU_STACK;flags;=;5"
  "executable stack" "an executable stack")
decide_patched_refusal(data_made_executable retype-base "header;LOAD.* RW ;flags;|;1"
  "writable and executable" "a segment both writable and executable")
decide_patched_refusal(data_made_write_and_execute_only retype-base
  "header;LOAD.* RW ;flags;=;3" "writable and executable"
  "a segment both writable and executable")
decide_patched_refusal(stack_header_removed retype-base "header;GNU_STACK;type;=;0"
  "has no GNU_STACK header" "no PT_GNU_STACK")
decide_patched_refusal(dynamic_header_removed retype-base "header;DYNAMIC;type;=;0" ""
  "no PT_DYNAMIC")
# The dynamic section: its end, its flags, a tag that nothing here knows.
decide_patched_refusal(dynamic_section_unended retype-base "dynamic;NULL;tag;=;21" ""
  "no DT_NULL in the dynamic section")
decide_patched_refusal(text_relocations_flagged_alone retype-base "dynamic;FLAGS;value;|;4"
  "TEXTREL" "DF_TEXTREL")
decide_patched_refusal(unknown_dynamic_tag retype-base "dynamic;SYMENT;tag;=;0x7ffffffd"
  "has dynamic tag 0x7ffffffd"
  "dynamic tag 0x7ffffffd")
# The relocations' table (DT_RELA): its size in whole entries, within the
# read-only part, and given with its address. One entry past the table
# reads what follows it as a relocation, which is no relative one.
decide_patched_refusal(rela_size_of_no_whole_entries retype-base "dynamic;RELASZ;value;+;8" ""
  "DT_RELASZ of no whole entries")
decide_patched_refusal(rela_size_past_the_program retype-base
  "dynamic;RELASZ;value;+;25769803776" "" "DT_RELASZ past the read-only part")
decide_patched_refusal(rela_size_one_entry_past_its_table retype-base
  "dynamic;RELASZ;value;+;24" "" "relocation type [0-9]+|a relocation outside the writable segments")
decide_patched_refusal(rela_size_without_its_table retype-base "dynamic;RELA;tag;=;21" ""
  "DT_RELASZ without its table")
# A relocation of a place in the ELF header, which is read-only.
decide_patched_refusal(rela_outside_the_writable_segments retype-base "rela;FIRST;offset;=;16" ""
  "a relocation outside the writable segments")
# The packed relocations' table (DT_RELR), where the linker packs them: an
# address first, and the same as DT_RELA's; under Android's tags.
if(TARGET relocated-packed)
  decide_patched_refusal(relr_begins_with_a_bitmap relocated-packed "relr;FIRST;value;|;1" ""
    "DT_RELR begins with a bitmap")
  decide_patched_refusal(relr_outside_the_writable_segments relocated-packed
    "relr;FIRST;value;=;16" "" "a relocation outside the writable segments")
  decide_patched_refusal(relr_size_of_no_whole_entries relocated-packed
    "dynamic;RELRSZ;value;+;4" "" "DT_RELRSZ of no whole entries")
  decide_patched_refusal(relr_size_past_the_program relocated-packed
    "dynamic;RELRSZ;value;+;34359738368" "" "DT_RELRSZ past the read-only part")
  decide_patched_refusal(relr_size_without_its_table relocated-packed "dynamic;RELR;tag;=;21" ""
    "DT_RELRSZ without its table")
  decide_patched_refusal(android_relr_tags relocated-packed "dynamic;RELR;tag;=;0x6fffe000"
    "DT_ANDROID_RELR"
    "DT_ANDROID_RELR")
endif()
# The old relocations and Android's packed ones, where the linker makes
# them (lld); a linker warns of what it ignores, so a warning fails the
# check. The odd address keeps the relocation out of DT_RELR where the
# build packs relative relocations.
check_linker_flag(CXX LINKER:--fatal-warnings,-z,rel DECIDE_LINKS_REL)
if(DECIDE_LINKS_REL)
  decide_refusal(rel RETYPED LINKER:-z,rel "DT_REL" "DT_REL")
endif()
check_linker_flag(CXX LINKER:--fatal-warnings,--pack-dyn-relocs=relr,--use-android-relr-tags
  DECIDE_TAGS_ANDROID_RELR)
if(DECIDE_TAGS_ANDROID_RELR)
  decide_add_program(refused-android_relr_linked linux REFUSED_AT_START relocated.cpp)
  target_link_options(refused-android_relr_linked PRIVATE
    LINKER:--pack-dyn-relocs=relr,--use-android-relr-tags)
  add_dependencies(startup_programs refused-android_relr_linked)
  decide_wrapped(says "has relocations packed in Android's format [(]DT_ANDROID_RELR")
  decide_elf_check(link_check_refuses_android_relr_linked refused-android_relr_linked "${says}")
  decide_expect_death(start_up_refuses_android_relr_linked refused-android_relr_linked
    "Subprocess aborted" "" "REGEX:^decide: cannot start: DT_ANDROID_RELR\\n$")
endif()
check_linker_flag(CXX LINKER:--fatal-warnings,--pack-dyn-relocs=android DECIDE_PACKS_ANDROID)
if(DECIDE_PACKS_ANDROID)
  decide_refusal(android RETYPED LINKER:--pack-dyn-relocs=android "Android"
    "DT_ANDROID_RELA?")
endif()

# What the link check alone turns away, a row each: a program made by
# refused.cpp with REFUSED_<variant> (or none), linked with
# LINK_OPTIONS after the build's own, and the words of the check. The
# start-up is not run: some of them would not even be loaded.
function(decide_link_refusal name variant link_options check_says)
  set(program link-refused-${name})
  decide_add_program(${program} linux REFUSED_AT_START refused.cpp)
  if(variant)
    target_compile_definitions(${program} PRIVATE REFUSED_${variant})
  endif()
  target_link_options(${program} PRIVATE ${link_options})
  add_dependencies(startup_programs ${program})
  decide_wrapped(check_says "${check_says}")
  decide_elf_check(link_check_refuses_${name} ${program} "${check_says}" ${ARGN})
endfunction()
# A program at a fixed address, with the symbol that the start-up finds
# its dynamic section by, which such a link leaves undefined, defined. gold
# makes the static PIE as a shared object, which -no-pie leaves one; lld
# cannot put riscv64's GOT where the build's script asks without a dynamic
# section.
cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_FLAGS -fPIE)
set(CMAKE_REQUIRED_LINK_OPTIONS ${decide_linux_link} -nostdlib ${decide_static_pie} -no-pie
  LINKER:--defsym=_DYNAMIC=0)
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles([[extern "C" void _start() { for (;;) {} }]] DECIDE_LINKS_FIXED_ADDRESS)
cmake_pop_check_state()
if(DECIDE_LINKS_FIXED_ADDRESS AND NOT decide_static_pie MATCHES "-shared")
  decide_link_refusal(not_position_independent "" "-no-pie;LINKER:--defsym=_DYNAMIC=0"
    "is not position-independent")
else()
  message(STATUS "The linker makes no program at a fixed address of the runtime's objects: "
    "the link check's test of one is left out")
endif()
# mold resolves a symbol that nothing defines to 0, with no PLT entry.
if(NOT "${CMAKE_EXE_LINKER_FLAGS} ${DECIDE_LINUX_LINKER_FLAGS}" MATCHES "-fuse-ld=mold")
  decide_link_refusal(plt_relocations PLT LINKER:--unresolved-symbols=ignore-all
    "has PLT relocations, which need a symbol or a call [(]DT_JMPREL[)]")
  # Called through the PLT even where the flags say -fno-plt (Arch's), which
  # would reach it through the GOT instead.
  target_compile_options(link-refused-plt_relocations PRIVATE -fplt)
  # The same program: its table's size, which the start-up reads.
  decide_wrapped(says "has PLT relocations, which need a symbol or a call [(]DT_PLTRELSZ [1-9]")
  decide_elf_check(link_check_refuses_plt_relocations_by_size link-refused-plt_relocations
    "${says}")
endif()
decide_link_refusal(writable_and_executable WRITABLE_CODE "" "has a segment both writable and executable")
# A tag that the start-up does not read, harmless or not: the program's
# name as a library (DT_SONAME).
decide_link_refusal(unread_tag "" LINKER:-soname=decide
  "has dynamic tag 0xe [(]SONAME[)], which the start-up does not read")
decide_link_refusal(lazy_binding "" LINKER:-z,lazy "is not bound immediately")
decide_link_refusal(no_relro "" LINKER:-z,norelro "has no RELRO segment")
# Packed relative relocations in the tags of Android's first version of
# them, as lld makes them where asked to, whatever the build's linker: the
# link check alone (the start-up's row above runs where lld is the linker).
check_linker_flag(CXX "-fuse-ld=lld;LINKER:--fatal-warnings,--pack-dyn-relocs=relr,--use-android-relr-tags"
  DECIDE_LLD_TAGS_ANDROID_RELR)
if(DECIDE_LLD_TAGS_ANDROID_RELR)
  decide_link_refusal(android_relr RELATIVE
    "-fuse-ld=lld;LINKER:--pack-dyn-relocs=relr,--use-android-relr-tags" "DT_ANDROID_RELR")
endif()
# Where no linker makes it, for the link check alone: a program that passed
# the check at its link, with a program header changed in a copy
# (patch_header.cmake's PATCH).
function(decide_patched_link_refusal name base type patch check_says)
  set(patched ${CMAKE_CURRENT_BINARY_DIR}/${name}/link-refused-${name})
  add_custom_command(OUTPUT ${patched}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -DREADELF=${DECIDE_READELF} -DPROGRAM=$<TARGET_FILE:${base}>
            -DOUTPUT=${patched} -DTYPE=${type} ${patch}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/patch_header.cmake
    DEPENDS ${base} ${CMAKE_CURRENT_SOURCE_DIR}/patch_header.cmake VERBATIM)
  add_custom_target(link-refused-${name}-program ALL DEPENDS ${patched})
  add_dependencies(startup_programs link-refused-${name}-program)
  decide_wrapped(check_says "${check_says}")
  decide_elf_check(link_check_refuses_${name} ${patched} "${check_says}")
endfunction()
# A GOT outside RELRO: RELRO moved past it, to its own end, so that it ends
# on the page boundary as before. The program keeps its GOT, which the
# linker would otherwise relax away, and LTO compile away, seeing that no
# other module can take the variable over.
decide_add_program(got-base linux refused.cpp)
target_compile_definitions(got-base PRIVATE REFUSED_GOT)
set_property(TARGET got-base PROPERTY INTERPROCEDURAL_OPTIMIZATION OFF)
target_compile_options(got-base PRIVATE -fPIC -fno-lto)
target_link_options(got-base PRIVATE LINKER:--no-relax -fno-lto)
decide_patched_link_refusal(got_outside_relro got-base GNU_RELRO -DEMPTY=ON "lies outside RELRO")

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
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
                          ${DECIDE_READELF} --wide --program-headers ${CMAKE_COMMAND}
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
  string(REPLACE "," ",.*not[ \n]+marked[ \n]+" lost "${DECIDE_ELF_FEATURES}")
  decide_elf_check(binary_check_rejects_a_mark_that_one_object_lacks unmarked
    "not[ \n]+marked[ \n]+${lost},")
endif()
