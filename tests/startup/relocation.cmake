# Relocation and RELRO: a program relocated, and the same with its relocations
# packed (DT_RELR), where the linker can pack them:
# GNU ld on x86-64 since 2.38, lld (with its own spelling) and mold. The
# check links as the runtime does, for a linker that cannot link the C
# library (DECIDE_LINUX_LINKER_FLAGS). Linkers warn of what they ignore, so
# a warning fails it.
include(CheckLinkerFlag)
function(decide_check_packing flag result)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${decide_linux_link} -nostdlib ${decide_static_pie}
    LINKER:--fatal-warnings,${flag})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[extern "C" void _start() { for (;;) {} }]] ${result})
endfunction()
decide_check_packing(-z,pack-relative-relocs DECIDE_PACKS_RELOCATIONS)
if(DECIDE_PACKS_RELOCATIONS)
  set(pack LINKER:-z,pack-relative-relocs)
else()
  decide_check_packing(--pack-dyn-relocs=relr DECIDE_PACKS_DYN_RELOCS)
  if(DECIDE_PACKS_DYN_RELOCS)
    set(pack LINKER:--pack-dyn-relocs=relr)
  endif()
endif()
string(REPEAT "relocated\\n" 20 relocated_out)
decide_expect_death(relocated_and_relro_made_read_only relocated "Segmentation fault"
  "${relocated_out}" "")
if(pack)
  decide_add_program(relocated-packed linux relocated.cpp)
  target_link_options(relocated-packed PRIVATE ${pack})
  add_dependencies(startup_programs relocated-packed)
  decide_expect_death(packed_relocated_and_relro_made_read_only relocated-packed
    "Segmentation fault" "${relocated_out}" "")
  decide_elf_check(packed_relocations_are_packed relocated-packed "" -DPACKED=ON)
  # The same relocations with packing turned off after it was asked for, as
  # a relr preset asks for it: where the build asks to pack, the check must
  # see what was not.
  if(pack MATCHES "pack-relative-relocs")
    set(unpack LINKER:-z,nopack-relative-relocs)
  else()
    set(unpack LINKER:--pack-dyn-relocs=none)
  endif()
  decide_add_program(relocated-unpacked linux REFUSED_AT_START relocated.cpp)
  target_link_options(relocated-unpacked PRIVATE ${pack} ${unpack})
  add_dependencies(startup_programs relocated-unpacked)
  decide_wrapped(unpacked "has no packed relocations")
  decide_elf_check(link_check_refuses_unpacked_relocations relocated-unpacked "${unpacked}"
    -DPACKED=ON)
else()
  message(STATUS "The linker cannot pack relative relocations: their start-up test is left out")
endif()
decide_expect_death(relro_made_read_only_with_nothing_to_relocate relro "Segmentation fault"
  "relro\\n" "")
# RELRO that lld ends on 64 KiB in addresses alone, past the pages of its
# segment, which 4 KiB pages leave unmapped: the start-up protects what is
# mapped. Natively, where the pages are 4 KiB (qemu maps the whole range).
# Without LTO, whether the flags or CMAKE_INTERPROCEDURAL_OPTIMIZATION ask for
# it: lld cannot read GCC's LTO objects.
cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_FLAGS -fno-lto)
set(CMAKE_REQUIRED_LINK_OPTIONS -fno-lto)
check_linker_flag(CXX -fuse-ld=lld DECIDE_LINKS_WITH_LLD)
cmake_pop_check_state()
if(DECIDE_LINKS_WITH_LLD AND NOT CMAKE_CROSSCOMPILING AND DECIDE_PAGE_SIZE EQUAL 4096)
  decide_add_program(relro-past-its-segment linux relro.cpp)
  set_target_properties(relro-past-its-segment PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
  target_compile_options(relro-past-its-segment PRIVATE -fno-lto)
  target_link_options(relro-past-its-segment PRIVATE -fno-lto -fuse-ld=lld
    LINKER:-z,common-page-size=65536 LINKER:-z,max-page-size=65536)
  add_dependencies(startup_programs relro-past-its-segment)
  decide_expect_death(relro_past_its_segment_made_read_only_where_mapped relro-past-its-segment
    "Segmentation fault" "relro\\n" "")
endif()
