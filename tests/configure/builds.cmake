# The table of builds (see CMakeLists.txt): configure.build.NAME, run by
# build_case.cmake.
#
# decide_build(NAME COMPILER compiler EXPECT refused|configured [NEEDS program...]
#   [MATCH regex] [NOT_MATCH regex] [CACHE VARIABLE=value...] [BUILD target...]
#   ARGS configure's arguments... [AGAIN a second configure's arguments...])
function(decide_build name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPILER;EXPECT;MATCH;NOT_MATCH" "NEEDS;CACHE;BUILD;ARGS;AGAIN")
  foreach(program ${arg_COMPILER} ${arg_NEEDS})
    string(MAKE_C_IDENTIFIER "${program}" id)
    find_program(decide_build_${id} ${program} NO_CACHE)
    if(NOT decide_build_${id})
      return()
    endif()
  endforeach()
  set(case ${CMAKE_CURRENT_BINARY_DIR}/builds/${name}.cmake)
  string(MAKE_C_IDENTIFIER "${arg_COMPILER}" id)
  set(arg_ARGS -DCMAKE_CXX_COMPILER=${decide_build_${id}} ${arg_ARGS})
  if(DEFINED arg_AGAIN OR "AGAIN" IN_LIST arg_KEYWORDS_MISSING_VALUES)
    set(arg_AGAIN -DCMAKE_CXX_COMPILER=${decide_build_${id}} ${arg_AGAIN})
  endif()
  # Each word in brackets, so that the row's file gives it back as it is.
  set(text "set(ROW_EXPECT ${arg_EXPECT})\n")
  foreach(variable ARGS AGAIN CACHE BUILD)
    if(DEFINED arg_${variable})
      string(APPEND text "set(ROW_${variable}")
      foreach(word IN LISTS arg_${variable})
        string(APPEND text " [==[${word}]==]")
      endforeach()
      string(APPEND text ")\n")
    endif()
  endforeach()
  foreach(variable MATCH NOT_MATCH)
    if(DEFINED arg_${variable})
      string(APPEND text "set(ROW_${variable} [==[${arg_${variable}}]==])\n")
    endif()
  endforeach()
  file(WRITE ${case} "${text}")
  add_test(NAME configure.build.${name}
    COMMAND ${CMAKE_COMMAND} -DCASE=${case} -DSOURCE=${PROJECT_SOURCE_DIR}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/builds/${name} "-DGENERATOR=${CMAKE_GENERATOR}"
            -DMAKE=${CMAKE_MAKE_PROGRAM} -P ${CMAKE_CURRENT_SOURCE_DIR}/build_case.cmake)
endfunction()

set(asan "-fsanitize=address")
set(fortified "-O2 -D_FORTIFY_SOURCE=3 -D_GLIBCXX_ASSERTIONS")

# The sanitizers: the linux runtime's refusal says all that a build with them
# needs, and the libc runtime refuses to link them statically, which would
# die before main, but for UndefinedBehaviorSanitizer that only traps.
decide_build(linux_runtime_asan_told_libc_and_dynamic COMPILER g++ EXPECT refused
  MATCH "-fsanitize=address calls a run-time library .* Configure with -DDECIDE_RUNTIME=libc -DDECIDE_LINK=dynamic"
  ARGS "-DCMAKE_CXX_FLAGS=${asan}" "-DCMAKE_EXE_LINKER_FLAGS=${asan}")
decide_build(libc_runtime_asan_static_pie_refused COMPILER g++ EXPECT refused
  MATCH "-fsanitize=address and linked static-pie dies before main.* -DDECIDE_LINK=dynamic"
  ARGS -DDECIDE_RUNTIME=libc "-DCMAKE_CXX_FLAGS=${asan}" "-DCMAKE_EXE_LINKER_FLAGS=${asan}")
decide_build(libc_runtime_asan_dynamic COMPILER g++ EXPECT configured
  ARGS -DDECIDE_RUNTIME=libc -DDECIDE_LINK=dynamic "-DCMAKE_CXX_FLAGS=${asan}"
       "-DCMAKE_EXE_LINKER_FLAGS=${asan}")
decide_build(libc_runtime_gcc_lsan_static_refused COMPILER g++ EXPECT refused
  MATCH "-fsanitize=leak and linked static dies before main"
  ARGS -DDECIDE_RUNTIME=libc -DDECIDE_LINK=static -DCMAKE_CXX_FLAGS=-fsanitize=leak
       -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=leak)
decide_build(libc_runtime_clang_ubsan_static_pie_refused COMPILER clang++ EXPECT refused
  MATCH "-fsanitize=undefined and linked static-pie dies before main"
  ARGS -DDECIDE_RUNTIME=libc -DCMAKE_CXX_FLAGS=-fsanitize=undefined
       -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=undefined)
decide_build(libc_runtime_clang_ubsan_trapping_static_pie COMPILER clang++ EXPECT configured
  ARGS -DDECIDE_RUNTIME=libc "-DCMAKE_CXX_FLAGS=-fsanitize=undefined -fsanitize-trap=undefined")

# What else needs the C library: the flag named once, with what it needs.
decide_build(linux_runtime_pg_named_once COMPILER g++ EXPECT refused
  MATCH "has no C library, and -pg needs one: .*mcount.* -DDECIDE_RUNTIME=libc"
  NOT_MATCH "anitizer|-pg -pg" ARGS -DCMAKE_CXX_FLAGS=-pg -DCMAKE_EXE_LINKER_FLAGS=-pg)
decide_build(linux_runtime_coverage_named_once COMPILER g++ EXPECT refused
  MATCH "has no C library, and --coverage needs one: .* -DDECIDE_RUNTIME=libc"
  NOT_MATCH "anitizer|--coverage --coverage"
  ARGS -DCMAKE_CXX_FLAGS=--coverage -DCMAKE_EXE_LINKER_FLAGS=--coverage)
decide_build(linux_runtime_cfi_refused COMPILER clang++ EXPECT refused
  MATCH "compiled without LTO.* -fsanitize=cfi needs LTO on every object"
  ARGS "-DCMAKE_CXX_FLAGS=-fsanitize=cfi -flto -fvisibility=hidden" -DCMAKE_EXE_LINKER_FLAGS=-flto)
decide_build(libc_runtime_cfi COMPILER clang++ EXPECT configured BUILD decide
  ARGS -DDECIDE_RUNTIME=libc "-DCMAKE_CXX_FLAGS=-fsanitize=cfi -flto -fvisibility=hidden"
       -DCMAKE_EXE_LINKER_FLAGS=-flto)
decide_build(linux_runtime_glibcxx_debug_refused COMPILER g++ EXPECT refused
  MATCH "debug mode \\(_GLIBCXX_DEBUG\\) needs it.* -DDECIDE_RUNTIME=libc"
  ARGS -DCMAKE_CXX_FLAGS=-D_GLIBCXX_DEBUG)
decide_build(libc_runtime_glibcxx_debug COMPILER g++ EXPECT configured BUILD decide rule
  ARGS -DDECIDE_RUNTIME=libc -DCMAKE_CXX_FLAGS=-D_GLIBCXX_DEBUG -DBUILD_TESTING=ON)
decide_build(fuzzing_with_gcc_refused COMPILER g++ EXPECT refused MATCH "needs Clang"
  ARGS -DDECIDE_ENABLE_FUZZING=ON)

# The flags of distributions under Clang, and its other C++ library.
decide_build(linux_runtime_clang_fortified COMPILER clang++ EXPECT configured BUILD decide
  ARGS "-DCMAKE_CXX_FLAGS=${fortified}")
decide_build(linux_runtime_libcxx COMPILER clang++ EXPECT configured BUILD decide
  ARGS -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++)
decide_build(libc_runtime_libcxx COMPILER clang++ EXPECT configured BUILD decide rule
  ARGS -DDECIDE_RUNTIME=libc -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++
       -DBUILD_TESTING=ON)

# Link modes and linkers: -static among the flags is what the cache says
# (Clang links the probe of -static-pie beside it, and the program static), or
# refused against it; the program that the tests link by lld, without LTO
# under IPO; a folder moved to another linker probes it again.
decide_build(libc_runtime_static_flag_is_the_link_mode COMPILER clang++ EXPECT configured
  CACHE DECIDE_LINK=static ARGS -DDECIDE_RUNTIME=libc -DCMAKE_EXE_LINKER_FLAGS=-static)
decide_build(static_flag_against_the_link_mode_refused COMPILER g++ EXPECT refused
  MATCH "has -static, .* DECIDE_LINK is static-pie: configure with -DDECIDE_LINK=static"
  ARGS -DDECIDE_RUNTIME=libc -DDECIDE_LINK=static-pie -DCMAKE_EXE_LINKER_FLAGS=-static)
decide_build(ipo_links_the_lld_program COMPILER g++ NEEDS ld.lld EXPECT configured
  BUILD relro-past-its-segment
  ARGS -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON -DBUILD_TESTING=ON)
decide_build(gold_after_bfd_probes_again COMPILER g++ NEEDS ld.gold EXPECT configured
  CACHE DECIDE_LINKS_STATIC_PIE= ARGS AGAIN -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold)
