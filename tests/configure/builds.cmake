# The configures of the project that packagers and developers make, a row
# each, all run by nested.cmake: configure.NAME.
#
# decide_build(NAME [COMPILER compiler] [NEEDS program...] [EXPECT refused|configured]
#   [MATCH regex] [NOT_MATCH regex] [ONCE regex] [CACHE VARIABLE=value...]
#   [COMPONENT name INSTALLED path...] [BUILD target...] [RUN emulator]
#   [ABSENT path...] [DEB file depends-regex] [CTEST] [ENV VARIABLE=value|--unset=VARIABLE...]
#   ARGS configure's arguments... [AGAIN a second configure's arguments...])
#
# Each row configures the project afresh in a folder of its own, with
# -DBUILD_TESTING=OFF and no flags or compilers but its own (not those that a
# packager's build gives this one through the environment); a row whose
# compiler or programs this machine lacks is skipped, with the reason. What
# the row asks is nested.cmake's to check.
function(decide_build name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CTEST" "COMPILER;EXPECT;MATCH;NOT_MATCH;ONCE;COMPONENT;RUN"
    "NEEDS;CACHE;INSTALLED;BUILD;ABSENT;DEB;ENV;ARGS;AGAIN")
  if(NOT arg_EXPECT)
    set(arg_EXPECT configured)
  endif()
  # Each word in brackets, so that the row's file gives it back as it is;
  # AGAIN with no words is a second configure with none but the compiler.
  set(text "set(ROW_EXPECT ${arg_EXPECT})\nset(ROW_CTEST ${arg_CTEST})\n")
  set(given "")
  foreach(variable NEEDS CACHE INSTALLED BUILD ABSENT DEB ENV ARGS AGAIN)
    if(DEFINED arg_${variable})
      list(APPEND given ${variable})
    endif()
  endforeach()
  if("AGAIN" IN_LIST arg_KEYWORDS_MISSING_VALUES)
    list(APPEND given AGAIN)
  endif()
  foreach(variable IN LISTS given)
    string(APPEND text "set(ROW_${variable}")
    foreach(word IN LISTS arg_${variable})
      string(APPEND text " [==[${word}]==]")
    endforeach()
    string(APPEND text ")\n")
  endforeach()
  foreach(variable COMPILER MATCH NOT_MATCH ONCE COMPONENT RUN)
    if(DEFINED arg_${variable})
      string(APPEND text "set(ROW_${variable} [==[${arg_${variable}}]==])\n")
    endif()
  endforeach()
  set(row ${CMAKE_CURRENT_BINARY_DIR}/rows/${name}.cmake)
  file(WRITE ${row} "${text}")
  add_test(NAME configure.${name}
    COMMAND ${CMAKE_COMMAND} -DROW=${row} -DSOURCE=${PROJECT_SOURCE_DIR}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/nested/${name} "-DGENERATOR=${CMAKE_GENERATOR}"
            -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM} -P ${CMAKE_CURRENT_SOURCE_DIR}/nested.cmake)
  set_tests_properties(configure.${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
endfunction()

# ---- As packagers and developers configure it, and for each target --------
if(decide_plain_build)
  # The target is the compiler's, however CMAKE_SYSTEM_PROCESSOR is spelled
  # (debhelper's armv7l, mips64 and ppc64le; arm, i386, mips64el,
  # powerpc64le), and with no cross settings at all (an i386 userland on an
  # x86-64 kernel, whose uname says x86_64): its runtime and its packages'
  # names.
  set(cross -DCMAKE_SYSTEM_NAME=Linux)
  foreach(row IN ITEMS
      "i386 i686-linux-gnu-g++ libc i386 i686" "armv7l arm-linux-gnueabihf-g++ libc armhf armv7hl"
      "arm arm-linux-gnueabihf-g++ libc armhf armv7hl" "mips64 mips64el-linux-gnuabi64-g++ libc mips64el mips64el"
      "mips64el mips64el-linux-gnuabi64-g++ libc mips64el mips64el"
      "powerpc64le powerpc64le-linux-gnu-g++ libc ppc64el ppc64le"
      "arm64 aarch64-linux-gnu-g++ linux arm64 aarch64" "- i686-linux-gnu-g++ libc i386 i686")
    string(REPLACE " " ";" row "${row}")
    list(GET row 0 processor)
    list(GET row 1 compiler)
    list(GET row 2 runtime)
    list(GET row 3 deb)
    list(GET row 4 rpm)
    if(processor STREQUAL "-")
      set(args "")
      set(name target_of_${compiler}_with_no_cross_settings)
    else()
      set(args ${cross} -DCMAKE_SYSTEM_PROCESSOR=${processor})
      set(name target_of_${compiler}_as_${processor})
    endif()
    decide_build(${name} COMPILER ${compiler} ARGS ${args}
      CACHE DECIDE_RUNTIME=${runtime} DECIDE_PACKAGE_DEB_ARCH=${deb} DECIDE_PACKAGE_RPM_ARCH=${rpm})
  endforeach()
  # An i386 compiler on this x86-64 kernel builds on the C library, and its
  # program runs here; an armhf cross build as debhelper spells it (armv7l)
  # and linked dynamically makes its .deb, dpkg-shlibdeps reading the
  # target's libraries.
  decide_build(i686_compiler_with_no_cross_settings_builds_and_runs COMPILER i686-linux-gnu-g++
    BUILD decide ARGS)
  decide_build(armhf_as_debhelper_configures_it_makes_its_deb
    COMPILER arm-linux-gnueabihf-g++ NEEDS dpkg-shlibdeps
    ARGS ${cross} -DCMAKE_SYSTEM_PROCESSOR=armv7l -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O2 -DDECIDE_LINK=dynamic
    DEB decide_${PROJECT_VERSION}_armhf.deb "^libc6 \\(>= [0-9.]+\\), libgcc-s1 \\(>= [0-9.]+\\)$")

  # A target that no toolchain file is for: Debian's name of the compiler's
  # triplet. Compiled only: there is no C library for it here.
  decide_build(target_of_clang_for_powerpc64_by_its_triplet COMPILER clang++
    ARGS ${cross} -DCMAKE_SYSTEM_PROCESSOR=ppc -DCMAKE_CXX_COMPILER_TARGET=powerpc64-linux-gnu -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
    CACHE DECIDE_RUNTIME=libc DECIDE_PACKAGE_DEB_ARCH=ppc64)

  # A cross build linked dynamically runs through its emulator, which finds
  # the target's loader and libraries: aarch64's, which are not on this
  # machine's own paths.
  decide_build(cross_build_linked_dynamically_runs_through_its_emulator NEEDS qemu-aarch64
    ARGS --toolchain ${PROJECT_SOURCE_DIR}/cmake/aarch64.cmake -DDECIDE_RUNTIME=libc -DDECIDE_LINK=dynamic
    BUILD decide RUN qemu-aarch64-target)

  # Install folders given as absolute paths: under the prefix they are taken
  # relative to it, so that an install elsewhere and the packages hold them;
  # outside it, refused.
  decide_build(absolute_install_folders_under_the_prefix
    ARGS -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_DOCDIR=/usr/share/doc/decide
         -DCMAKE_INSTALL_MANDIR=/usr//share/man/ -DCMAKE_INSTALL_DATADIR=/usr/share
    COMPONENT license INSTALLED share/doc/decide/LICENSE)
  decide_build(absolute_install_folder_outside_the_prefix
    ARGS -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_DOCDIR=/opt/doc
    EXPECT refused MATCH "CMAKE_INSTALL_DOCDIR is /opt/doc, outside CMAKE_INSTALL_PREFIX")
  decide_build(absolute_man_folder_beside_the_prefix
    ARGS -DCMAKE_INSTALL_PREFIX=/usr/local -DCMAKE_INSTALL_MANDIR=/usr/local/../share/man
    EXPECT refused MATCH "CMAKE_INSTALL_MANDIR is /usr/local/../share/man, outside CMAKE_INSTALL_PREFIX")

  # The packagers' switch: BUILD_TESTING=OFF builds the program and no test;
  # the switch of before, asking for the opposite beside it, is refused.
  decide_build(build_testing_off_builds_no_test BUILD all ABSENT tests ARGS)
  decide_build(old_test_switch_against_build_testing_refused EXPECT refused MATCH "DECIDE_TEST is gone"
    ARGS AGAIN -DDECIDE_TEST=ON)
endif()

# ---- The table of builds ---------------------------------------------------
# The compiler, the flags (the standard library and the linker among them),
# the runtime and the link mode, and what configure must make of them:
# refuse with the reason, or configure, and build where a row names targets.
# The builds in full, with their tests, are the presets'. Natively on Linux,
# in the builds that ask for it (the release preset): the table is the same
# in every build.
option(DECIDE_TEST_BUILDS "Test the table of builds that configure must refuse or make (tests/configure)" OFF)
if(NOT DECIDE_TEST_BUILDS OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_CROSSCOMPILING)
  return()
endif()

set(asan "-fsanitize=address")
set(fortified "-O2 -D_FORTIFY_SOURCE=3 -D_GLIBCXX_ASSERTIONS")

# The sanitizers: the linux runtime's refusal says all that a build with them
# needs, and the libc runtime refuses to link them statically, which would
# die before main, but for UndefinedBehaviorSanitizer that only traps.
decide_build(build.linux_runtime_asan_told_libc_and_dynamic COMPILER g++ EXPECT refused
  MATCH "-fsanitize=address calls a run-time library .* Configure with -DDECIDE_RUNTIME=libc -DDECIDE_LINK=dynamic"
  ARGS "-DCMAKE_CXX_FLAGS=${asan}" "-DCMAKE_EXE_LINKER_FLAGS=${asan}")
decide_build(build.libc_runtime_asan_static_pie_refused COMPILER g++ EXPECT refused
  MATCH "-fsanitize=address and linked static-pie dies before main.* -DDECIDE_LINK=dynamic"
  ARGS -DDECIDE_RUNTIME=libc "-DCMAKE_CXX_FLAGS=${asan}" "-DCMAKE_EXE_LINKER_FLAGS=${asan}")
decide_build(build.libc_runtime_asan_dynamic COMPILER g++ EXPECT configured
  ARGS -DDECIDE_RUNTIME=libc -DDECIDE_LINK=dynamic "-DCMAKE_CXX_FLAGS=${asan}"
       "-DCMAKE_EXE_LINKER_FLAGS=${asan}")
decide_build(build.libc_runtime_gcc_lsan_static_refused COMPILER g++ EXPECT refused
  MATCH "-fsanitize=leak and linked static dies before main"
  ARGS -DDECIDE_RUNTIME=libc -DDECIDE_LINK=static -DCMAKE_CXX_FLAGS=-fsanitize=leak
       -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=leak)
decide_build(build.libc_runtime_clang_ubsan_static_pie_refused COMPILER clang++ EXPECT refused
  MATCH "-fsanitize=undefined and linked static-pie dies before main"
  ARGS -DDECIDE_RUNTIME=libc -DCMAKE_CXX_FLAGS=-fsanitize=undefined
       -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=undefined)
decide_build(build.libc_runtime_clang_ubsan_trapping_static_pie COMPILER clang++ EXPECT configured
  ARGS -DDECIDE_RUNTIME=libc "-DCMAKE_CXX_FLAGS=-fsanitize=undefined -fsanitize-trap=undefined")

# What else needs the C library: the flag named once, with what it needs.
decide_build(build.linux_runtime_pg_named_once COMPILER g++ EXPECT refused
  MATCH "has no C library, and -pg needs one: .*mcount.* -DDECIDE_RUNTIME=libc"
  NOT_MATCH "anitizer|-pg -pg" ARGS -DCMAKE_CXX_FLAGS=-pg -DCMAKE_EXE_LINKER_FLAGS=-pg)
decide_build(build.linux_runtime_coverage_named_once COMPILER g++ EXPECT refused
  MATCH "has no C library, and --coverage needs one: .* -DDECIDE_RUNTIME=libc"
  NOT_MATCH "anitizer|--coverage --coverage"
  ARGS -DCMAKE_CXX_FLAGS=--coverage -DCMAKE_EXE_LINKER_FLAGS=--coverage)
decide_build(build.linux_runtime_cfi_refused COMPILER clang++ EXPECT refused
  MATCH "compiled without LTO.* -fsanitize=cfi needs LTO on every object"
  ARGS "-DCMAKE_CXX_FLAGS=-fsanitize=cfi -flto -fvisibility=hidden" -DCMAKE_EXE_LINKER_FLAGS=-flto)
decide_build(build.libc_runtime_cfi COMPILER clang++ EXPECT configured BUILD decide
  ARGS -DDECIDE_RUNTIME=libc "-DCMAKE_CXX_FLAGS=-fsanitize=cfi -flto -fvisibility=hidden"
       -DCMAKE_EXE_LINKER_FLAGS=-flto)
decide_build(build.linux_runtime_glibcxx_debug_refused COMPILER g++ EXPECT refused
  MATCH "debug mode \\(_GLIBCXX_DEBUG\\) needs it.* -DDECIDE_RUNTIME=libc"
  ARGS -DCMAKE_CXX_FLAGS=-D_GLIBCXX_DEBUG)
decide_build(build.libc_runtime_glibcxx_debug COMPILER g++ EXPECT configured BUILD decide rule
  ARGS -DDECIDE_RUNTIME=libc -DCMAKE_CXX_FLAGS=-D_GLIBCXX_DEBUG -DBUILD_TESTING=ON)
decide_build(build.fuzzing_with_gcc_refused COMPILER g++ EXPECT refused MATCH "needs Clang"
  ARGS -DDECIDE_ENABLE_FUZZING=ON)

# The flags of distributions under Clang, and its other C++ library.
decide_build(build.linux_runtime_clang_fortified COMPILER clang++ EXPECT configured BUILD decide
  ARGS "-DCMAKE_CXX_FLAGS=${fortified}")
decide_build(build.linux_runtime_libcxx COMPILER clang++ EXPECT configured BUILD decide
  ARGS -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++)
decide_build(build.libc_runtime_libcxx COMPILER clang++ EXPECT configured BUILD decide rule
  ARGS -DDECIDE_RUNTIME=libc -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++
       -DBUILD_TESTING=ON)

# Link modes and linkers: -static among the flags is what the cache says
# (Clang links the probe of -static-pie beside it, and the program static), or
# refused against it; the program that the tests link by lld, without LTO
# under IPO; a folder moved to another linker probes it again.
decide_build(build.libc_runtime_static_flag_is_the_link_mode COMPILER clang++ EXPECT configured
  CACHE DECIDE_LINK=static ARGS -DDECIDE_RUNTIME=libc -DCMAKE_EXE_LINKER_FLAGS=-static)
decide_build(build.static_flag_against_the_link_mode_refused COMPILER g++ EXPECT refused
  MATCH "has -static, .* DECIDE_LINK is static-pie: configure with -DDECIDE_LINK=static"
  ARGS -DDECIDE_RUNTIME=libc -DDECIDE_LINK=static-pie -DCMAKE_EXE_LINKER_FLAGS=-static)
decide_build(build.ipo_links_the_lld_program COMPILER g++ NEEDS ld.lld EXPECT configured
  BUILD relro-past-its-segment
  ARGS -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON -DBUILD_TESTING=ON)
decide_build(build.gold_after_bfd_probes_again COMPILER g++ NEEDS ld.gold EXPECT configured
  CACHE DECIDE_LINKS_STATIC_PIE= ARGS AGAIN -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold)

# A tool that the tests need and that is missing (GoogleTest here, which
# find_package is told not to find): its tests are left out, or, where
# DECIDE_REQUIRE_ALL asks for every test, configure refuses.
foreach(row IN ITEMS "left_out configured --unset=DECIDE_REQUIRE_ALL GoogleTest was not found"
    "refused_where_every_test_is_asked refused DECIDE_REQUIRE_ALL=1 GoogleTest .* was not found, and DECIDE_REQUIRE_ALL asks")
  string(REPLACE " " ";" row "${row}")
  list(POP_FRONT row name expect env)
  list(JOIN row " " match)
  decide_build(build.missing_test_tool_${name} COMPILER g++ EXPECT ${expect} ENV ${env} MATCH "${match}"
    ARGS -DBUILD_TESTING=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
         -DDECIDE_GTEST_SOURCES=${CMAKE_CURRENT_BINARY_DIR}/no-googletest)
endforeach()

# A cross build as debhelper configures one: no toolchain file, no emulator.
# Unless binfmt_misc runs aarch64 programs here, each test that would run one
# is skipped, and configure says so once; the build and its tests pass.
decide_build(cross_build_with_no_emulator_says_so_once_and_skips COMPILER aarch64-linux-gnu-g++
  ARGS -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64 -DBUILD_TESTING=ON
  ONCE "not run: this machine cannot run" BUILD all CTEST)
