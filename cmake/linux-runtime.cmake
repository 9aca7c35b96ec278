# The linux runtime: its own start-up, no C library. Included by
# CMakeLists.txt where DECIDE_RUNTIME is linux, for DECIDE_ARCH, whose two
# files are runtime/linux/arch/NAME.hpp (the code's facts) and NAME.cmake
# beside it (the build's). It sets what decide_add_program links a program on
# this runtime with: decide_linux_flags, decide_linux_link, decide_static_pie
# and decide_linux_script; the runtime's objects, decide_runtime_linux; and
# the check of each link, DECIDE_ELF_CHECK. The tests read DECIDE_PAGE_SIZE,
# decide_trap_signal, decide_arch_unmarked, DECIDE_ELF_FEATURES and
# DECIDE_READELF.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

# NAME.cmake sets decide_trap_signal, the signal by which its trap
# instruction ends a run; DECIDE_PAGE_SIZE, the largest page size its kernel
# can run with, where the header has no one page size (sys::fixed_page_size
# 0); and may set decide_arch_flags, the flags its code needs;
# decide_arch_marks, the control-flow marks that the build may give its
# objects, as readelf names them; decide_arch_unmarked, the flags that
# compile an object without them (for the test of a binary that one such
# object leaves unmarked); and decide_arch_script, a linker script under
# runtime/linux/arch/ to add to the linker's own, if the linker takes it.
foreach(fact IN ITEMS DECIDE_PAGE_SIZE decide_trap_signal decide_arch_flags decide_arch_marks
                      decide_arch_unmarked decide_arch_script)
  unset(${fact})
endforeach()
set(decide_arch_facts ${PROJECT_SOURCE_DIR}/runtime/linux/arch/${DECIDE_ARCH}.cmake)
include(${decide_arch_facts})
if(NOT decide_trap_signal MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "${decide_arch_facts} must set decide_trap_signal, a signal's number")
endif()
unset(decide_linux_script)
if(decide_arch_script)
  set(decide_linux_script ${PROJECT_SOURCE_DIR}/runtime/linux/arch/${decide_arch_script})
endif()

# readelf reads every link (and the marks below) in binutils' words: the
# one that CMake found beside the compiler (CMAKE_READELF), or, where that
# is LLVM's, as beside Clang, which writes others (it shows no DT_FLAGS),
# binutils' by its name. Without it nothing is checked.
set(DECIDE_READELF "")
foreach(readelf IN ITEMS CMAKE_READELF DECIDE_BINUTILS_READELF)
  if(readelf STREQUAL "DECIDE_BINUTILS_READELF")
    find_program(DECIDE_BINUTILS_READELF readelf)
    mark_as_advanced(DECIDE_BINUTILS_READELF)
  endif()
  set(version "")
  if(${readelf})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${${readelf}} --version
                    OUTPUT_VARIABLE version ERROR_QUIET)
  endif()
  if(version MATCHES "^GNU readelf")
    set(DECIDE_READELF ${${readelf}})
    break()
  endif()
endforeach()
if(NOT DECIDE_READELF)
  message(FATAL_ERROR "The linux runtime's build checks each program it links with binutils' "
    "readelf, which is not here (CMAKE_READELF is '${CMAKE_READELF}'): install binutils, or "
    "configure with -DCMAKE_READELF=/path/to/readelf, or with -DDECIDE_RUNTIME=libc")
endif()

# libstdc++'s debug mode reports a failed check through its library, which
# the linux runtime does not link; its assertions it reports itself.
if(DECIDE_WITH_GLIBCXX_DEBUG)
  message(FATAL_ERROR "The linux runtime has no C++ library, and libstdc++'s debug mode "
    "(_GLIBCXX_DEBUG) needs it: a failed check is reported by __gnu_debug::_Error_formatter, "
    "in libstdc++. Configure with -DDECIDE_RUNTIME=libc, or with -D_GLIBCXX_ASSERTIONS, whose "
    "failed checks the linux runtime reports.")
endif()

# An object of the build's flags and COMPILE, from SOURCE, in a static
# library copied to file; built into result. Without LTO, so that the object
# holds code and notes rather than the compiler's own form, and so without
# the sanitizers that need it.
function(decide_object result file source)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "COMPILE")
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  try_compile(built SOURCE_FROM_CONTENT object.cpp "${source}"
    COMPILE_DEFINITIONS ${arg_COMPILE} -fno-lto -fno-sanitize=all
    # As a property, not a flag, so that a checkout whose path has a space
    # is one include folder.
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}"
    COPY_FILE ${file} OUTPUT_VARIABLE output NO_CACHE)
  set(${result} ${built} PARENT_SCOPE)
  set(${result}_output "${output}" PARENT_SCOPE)
endfunction()

# What the architecture's header gives that the build needs too: the
# relative relocation's type (sys::r_relative) and its one page size
# (sys::fixed_page_size), each spelt out in digits in an object, and read
# from there.
set(object ${CMAKE_BINARY_DIR}/CMakeFiles/decide-arch.a)
decide_object(built ${object} [[#include "runtime/linux/arch.hpp"
  namespace {
  constexpr char digit(unsigned long value, unsigned long place) {
    return static_cast<char>('0' + value / place % 10);
  }
  } // namespace
  #define DIGITS(value) digit(value, 1000000000), digit(value, 100000000), \
    digit(value, 10000000), digit(value, 1000000), digit(value, 100000), digit(value, 10000), \
    digit(value, 1000), digit(value, 100), digit(value, 10), digit(value, 1), 0
  extern const char decide_relative[] = {'d', 'e', 'c', 'i', 'd', 'e', '-', 'r', '=',
    DIGITS(sys::r_relative)};
  extern const char decide_page_size[] = {'d', 'e', 'c', 'i', 'd', 'e', '-', 'p', '=',
    DIGITS(sys::fixed_page_size)};
  ]])
set(header "")
if(built)
  file(STRINGS ${object} header REGEX "decide-[rp]=[0-9]+")
endif()
if(NOT header MATCHES "decide-r=([0-9]+)")
  message(FATAL_ERROR "runtime/linux/arch/${DECIDE_ARCH}.hpp gives no sys::r_relative and "
    "sys::fixed_page_size that configure can read:\n${built_output}")
endif()
math(EXPR DECIDE_RELATIVE_RELOCATION "${CMAKE_MATCH_1}")
string(REGEX MATCH "decide-p=([0-9]+)" fixed "${header}")
math(EXPR fixed "${CMAKE_MATCH_1}")
if(NOT fixed EQUAL 0)
  if(DEFINED DECIDE_PAGE_SIZE)
    message(FATAL_ERROR "${decide_arch_facts} sets DECIDE_PAGE_SIZE, and the header's "
      "sys::fixed_page_size (${fixed}) already says it: leave it to the header")
  endif()
  set(DECIDE_PAGE_SIZE ${fixed})
elseif(NOT DECIDE_PAGE_SIZE MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "runtime/linux/arch/${DECIDE_ARCH}.hpp has several page sizes "
    "(sys::fixed_page_size 0): ${decide_arch_facts} must set DECIDE_PAGE_SIZE, the largest")
endif()

# Clang's -fsanitize=function, part of -fsanitize=undefined, gives each
# function the type_info of its type, which points at the C++ library's
# vtable for function types. The linux runtime has no C++ library, and the
# probe below links none.
set(decide_no_sanitize_function "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fno-sanitize=function DECIDE_NO_SANITIZE_FUNCTION)
  if(DECIDE_NO_SANITIZE_FUNCTION)
    set(decide_no_sanitize_function -fno-sanitize=function)
  endif()
endif()

# Whether a program with what the sanitizers instrument (a signed addition,
# array indexes, an indirect call, an array on the stack), built with the
# build's flags and COMPILE, links with no library at all, linked with LINK:
# into result, and the linker's words into result_output. At every configure,
# since the flags may have changed. No stack protector: a runtime's canary is
# not here.
function(decide_links_alone result)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "COMPILE;LINK")
  try_compile(links SOURCE_FROM_CONTENT instrumented.cpp [[
    namespace {
    int table[4];
    int add(const int* a, int b) { return *a + b; }
    int (*volatile indirect)(const int*, int) = add;
    }
    extern "C" void _start() {
      volatile int i = 1;
      int local[4]; // no initialiser, which may become a call to memset
      local[i] = indirect(&table[i], i);
      table[i] = indirect(local, i);
      for (;;) {}
    }]]
    COMPILE_DEFINITIONS ${arg_COMPILE} -fno-stack-protector
    LINK_OPTIONS ${arg_LINK} -nostdlib LINKER:-z,defs
    OUTPUT_VARIABLE output NO_CACHE)
  set(${result} ${links} PARENT_SCOPE)
  set(${result}_output "${output}" PARENT_SCOPE)
endfunction()

# Of a probe that failed, with COMPILE and LINK: the flags' sanitizers, if
# the same probe without them links; else nothing. Sanitizers other than
# UndefinedBehaviorSanitizer that only traps call a run-time library of their
# own, which needs the C library and is started by its dynamic loader.
function(decide_sanitizers_to_blame result)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "COMPILE;LINK")
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
  list(FILTER flags INCLUDE REGEX "^-fsanitize=")
  list(REMOVE_DUPLICATES flags)
  set(${result} "" PARENT_SCOPE)
  if(flags)
    decide_links_alone(unsanitized COMPILE ${arg_COMPILE} -fno-sanitize=all LINK ${arg_LINK} -fno-sanitize=all)
    if(unsanitized)
      list(JOIN flags " " flags)
      set(${result} "${flags}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

# What the linux runtime's code is compiled with. No -fsanitize=function
# (above): its vtable would be a symbol nothing here defines, left to a
# relocation that the start-up cannot apply. Without it, nothing changes.
set(decide_linux_flags -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
  ${decide_arch_flags} ${decide_no_sanitize_function})

# Further link flags of the linux runtime's programs alone, for a linker
# that links them but not the C library: lld 14 on riscv64, which has no
# linker relaxation and so refuses glibc's objects.
set(DECIDE_LINUX_LINKER_FLAGS "" CACHE STRING
  "Further link flags of the programs on the linux runtime, not of those on the C library")
separate_arguments(decide_linux_link UNIX_COMMAND "${DECIDE_LINUX_LINKER_FLAGS}")
# RELRO ends on a multiple of the largest page size, so that the start-up
# makes all of it read-only at every page size: lld would end it on a
# multiple of 4 KiB, its common page size, on aarch64 too.
list(APPEND decide_linux_link LINKER:-z,common-page-size=${DECIDE_PAGE_SIZE}
  LINKER:-z,max-page-size=${DECIDE_PAGE_SIZE})

# GNU ld, lld and mold make a static PIE of -static-pie. gold cannot (it has
# no --no-dynamic-linker), but makes the same thing as a shared object that
# binds its own symbols and is entered at _start. The linker's test, so no
# sanitizer: Clang would link its library into a static PIE, and fail.
cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_FLAGS "-fPIE -fno-sanitize=all")
set(CMAKE_REQUIRED_LINK_OPTIONS ${decide_linux_link} -nostdlib -static-pie -fno-sanitize=all)
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles([[extern "C" void _start() { for (;;) {} }]] DECIDE_LINKS_STATIC_PIE)
cmake_pop_check_state()
if(DECIDE_LINKS_STATIC_PIE)
  # --no-dynamic-linker too: riscv64's GCC 12 leaves it out, and the kernel
  # would then look for the C library's loader.
  set(decide_static_pie -static-pie LINKER:--no-dynamic-linker)
else()
  set(decide_static_pie -shared LINKER:-Bsymbolic LINKER:-e,_start LINKER:-z,text)
  message(STATUS "The linker makes no static PIE of -static-pie: "
    "the linux runtime links a shared object entered at _start instead")
endif()

# The architecture's linker script, where GNU ld's own script makes what
# the start-up cannot take and no option changes that: on riscv64 it leaves
# .got, which holds the canary's address, outside RELRO. A script that adds
# to its own moves it. lld takes that too and mold takes none, and both put
# .got inside RELRO themselves; the tests check the binary whichever linked
# it.
if(decide_linux_script)
  cmake_push_check_state(RESET)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${decide_linux_link} -nostdlib ${decide_static_pie}
    LINKER:-T,${decide_linux_script})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[extern "C" void _start() { for (;;) {} }]] DECIDE_LINKS_GOT_SCRIPT)
  cmake_pop_check_state()
  if(DECIDE_LINKS_GOT_SCRIPT)
    list(APPEND decide_linux_link LINKER:-T,${decide_linux_script})
  else()
    unset(decide_linux_script)
  endif()
endif()

# Packed relative relocations (DT_RELR), where a build asks for them by
# DECIDE_PACKED_RELOCATIONS, as the linker presets that pack do, so that they
# test what they say: a linker that cannot pack says so at most in a warning
# (GNU ld on aarch64, gold), or refuses the flag. A program with a relative
# relocation, linked as the runtime links, tells. Flags that ask to pack
# without it (a distribution's) get what the linker makes, which the
# start-up applies either way.
option(DECIDE_PACKED_RELOCATIONS
  "Refuse a link of the linux runtime's programs that packs no relative relocations (DT_RELR)" OFF)
if(DECIDE_PACKED_RELOCATIONS)
  set(decide_asked_to_pack "${CMAKE_EXE_LINKER_FLAGS} ${DECIDE_LINUX_LINKER_FLAGS}")
  string(STRIP "${decide_asked_to_pack}" decide_asked_to_pack)
  set(program ${CMAKE_BINARY_DIR}/CMakeFiles/decide-packed)
  try_compile(built SOURCE_FROM_CONTENT packed.cpp [[
    namespace {
    int target;
    }
    int* volatile pointer = &target; // a relative relocation
    // Read, so that LTO (-flto=thin) keeps it.
    extern "C" void _start() { for (;;) { *pointer = 0; } }]]
    COMPILE_DEFINITIONS -fPIE -fno-sanitize=all
    LINK_OPTIONS ${decide_linux_link} -nostdlib ${decide_static_pie} -fno-sanitize=all
    COPY_FILE ${program} OUTPUT_VARIABLE output NO_CACHE)
  set(dynamic "")
  if(built)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${DECIDE_READELF} --wide --dynamic ${program}
                    OUTPUT_VARIABLE dynamic ERROR_QUIET)
  endif()
  if(NOT dynamic MATCHES "\\(RELR\\)")
    string(REGEX MATCHALL "[^\n]*(warning|error)[^\n]*" said "${output}")
    list(JOIN said "\n" said)
    if(NOT built)
      set(made "links no program with it")
    else()
      set(made "links a program with no packed relocations (no DT_RELR)")
    endif()
    message(FATAL_ERROR "DECIDE_PACKED_RELOCATIONS asks for packed relative relocations, and the link "
      "flags (${decide_asked_to_pack}) do not make them: the linker ${made}. Configure with a linker that packs them "
      "(lld, mold, or GNU ld on x86-64 since 2.38) and its flag (-Wl,-z,pack-relative-relocs, or lld's "
      "-Wl,--pack-dyn-relocs=relr), or without DECIDE_PACKED_RELOCATIONS.\n${said}")
  endif()
endif()

# What needs a library: a program built with the build's flags and the
# runtime's, and linked as the runtime links, tells now rather than halfway
# through the build. Of what fails, the flag to blame and what it needs.
set(probe COMPILE -fPIE ${decide_linux_flags} -fno-lto LINK ${decide_linux_link} ${decide_static_pie})
decide_links_alone(instrumented ${probe})
if(NOT instrumented)
  set(output "${instrumented_output}")
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
  list(REMOVE_DUPLICATES flags)
  set(coverage ${flags})
  list(FILTER coverage INCLUDE REGEX "^(--coverage|-fprofile-arcs|-fprofile-(instr-)?generate.*)$")
  list(JOIN coverage " " coverage)
  set(here "")
  if(output MATCHES "undefined (reference to|symbol:?) [`']?([^'\n]+)")
    set(here " (here ${CMAKE_MATCH_2})")
  endif()
  decide_sanitizers_to_blame(sanitizers ${probe})
  set(libc "The linux runtime has no C library")
  if(output MATCHES "(-fsanitize=[^ ']+)' only allowed with '-flto'")
    message(FATAL_ERROR "The linux runtime's own objects are compiled without LTO, which would "
      "drop or rename what they define for the compiler's own calls (memcpy, the stack check), "
      "and ${CMAKE_MATCH_1} needs LTO on every object. Configure with -DDECIDE_RUNTIME=libc, "
      "or without ${CMAKE_MATCH_1}.")
  elseif(sanitizers)
    message(FATAL_ERROR "${libc}, and ${sanitizers} calls a run-time library of its "
      "own${here}, which needs one: every sanitizer does but UndefinedBehaviorSanitizer that only traps. "
      "Configure with -DDECIDE_RUNTIME=libc -DDECIDE_LINK=dynamic: the C library's dynamic "
      "loader starts the sanitizer's library, and a program linked statically with it dies "
      "before main.")
  elseif("-pg" IN_LIST flags AND output MATCHES "[`' ]_?mcount")
    message(FATAL_ERROR "${libc}, and -pg needs one: the code it adds calls mcount, the C "
      "library's profiler, which writes gmon.out. Configure with -DDECIDE_RUNTIME=libc.")
  elseif(coverage)
    message(FATAL_ERROR "${libc}, and ${coverage} needs one: the compiler's profile library, "
      "which writes the counts out at exit, calls it${here}. Configure with -DDECIDE_RUNTIME=libc.")
  else()
    if(NOT here)
      string(REGEX MATCH "[^\n]*error[^\n]*" error "${output}")
      set(here " (${error})")
    endif()
    list(JOIN flags " " flags)
    message(FATAL_ERROR "${libc}, and a program built with these flags does not link "
      "without one${here}: ${flags}. Configure with -DDECIDE_RUNTIME=libc.")
  endif()
endif()

# Compiled once, and without LTO: it defines what the compiler calls on its
# own (memcpy, memset, the canary and __stack_chk_fail), which LTO sees no
# use of and would drop or rename. start.cpp first: its few variables then
# open .bss, in one page with the start of the input buffer.
add_library(decide_runtime_linux OBJECT runtime/linux/start.cpp runtime/linux/abort.cpp
  runtime/linux/calls.cpp runtime/linux/errors.cpp runtime/linux/string.cpp)
target_link_libraries(decide_runtime_linux PRIVATE decide_warnings)
# -fPIE by hand: an object library's POSITION_INDEPENDENT_CODE means -fPIC,
# which would reach the program's own variables through the GOT.
set_target_properties(decide_runtime_linux PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
target_compile_options(decide_runtime_linux PRIVATE
  -fPIE -fstack-protector-strong -fno-ident ${decide_linux_flags} -fno-lto)

# Of the architecture's marks (the x86 landing pads, IBT, and shadow stack,
# SHSTK; the aarch64 BTI and PAC), those that the compiler gives an object
# with the build's flags (its GNU property note), which each binary must
# carry, and which the entry point's code follows (DECIDE_LANDING_PAD).
set(object ${CMAKE_BINARY_DIR}/CMakeFiles/decide-marks.a)
decide_object(built ${object} "// nothing but the compiler's notes\n" COMPILE ${decide_linux_flags})
set(notes "")
if(built)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${DECIDE_READELF} --wide --notes ${object}
                  OUTPUT_VARIABLE notes ERROR_QUIET)
endif()
if(NOT built)
  message(FATAL_ERROR "The compiler makes no object with the build's flags:\n${built_output}")
endif()
set(marked "")
if(notes MATCHES "[A-Za-z0-9]+ feature: ([^\n]*)")
  string(REPLACE ", " ";" marked "${CMAKE_MATCH_1}")
endif()
set(DECIDE_ELF_FEATURES "")
foreach(mark IN LISTS decide_arch_marks)
  if(mark IN_LIST marked)
    list(APPEND DECIDE_ELF_FEATURES ${mark})
  endif()
endforeach()
list(JOIN decide_arch_marks "," DECIDE_ARCH_MARKS)
list(JOIN DECIDE_ELF_FEATURES "," DECIDE_ELF_FEATURES)
set(marked "${DECIDE_ELF_FEATURES}")
if(NOT marked)
  set(marked none)
endif()
message(STATUS "The linux runtime on ${DECIDE_ARCH}: relative relocation ${DECIDE_RELATIVE_RELOCATION}, "
  "pages up to ${DECIDE_PAGE_SIZE} bytes, control-flow marks: ${marked}")

# The check of a program that the start-up can run (cmake/elf-check.cmake),
# with its further options.
set(DECIDE_ELF_CHECK ${CMAKE_COMMAND} -DREADELF=${DECIDE_READELF}
  -DRELATIVE=${DECIDE_RELATIVE_RELOCATION} -DPAGE_SIZE=${DECIDE_PAGE_SIZE}
  "-DMARKS=${DECIDE_ARCH_MARKS}" "-DFEATURES=${DECIDE_ELF_FEATURES}")

# What the probes above leave, which the folders below would otherwise read.
unset(built)
unset(object)
unset(program)
