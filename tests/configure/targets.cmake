# Configures of the project as packagers and developers make them, a row
# each: its configure arguments, and what the cache must then hold or why
# configure refuses. They take their own compilers and flags, not this
# build's, so that every build would only repeat them: the plain one runs
# them (a native Release build with no flags of its own, as the README's
# test command makes), and a row whose compiler is not installed is skipped.
function(decide_configure_row name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "REFUSED;COMPONENT;RUN" "NEEDS;ARGS;EXPECT;INSTALLED;DEB")
  list(JOIN arg_NEEDS "|" needs)
  list(JOIN arg_ARGS "|" args)
  list(JOIN arg_EXPECT "|" expect)
  list(JOIN arg_INSTALLED "|" installed)
  set(options "")
  if(DEFINED arg_REFUSED)
    list(APPEND options "-DREFUSED=${arg_REFUSED}")
  endif()
  if(arg_COMPONENT)
    list(APPEND options -DCOMPONENT=${arg_COMPONENT} "-DINSTALLED=${installed}")
  endif()
  if(arg_RUN)
    list(APPEND options -DRUN=${arg_RUN})
  endif()
  if(arg_DEB)
    list(JOIN arg_DEB "|" deb)
    list(APPEND options "-DDEB=${deb}")
  endif()
  add_test(NAME configure.${name}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/nested/${name}
            "-DGENERATOR=${CMAKE_GENERATOR}" -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM} "-DNEEDS=${needs}"
            "-DARGS=${args}" "-DEXPECT=${expect}" ${options} -P ${CMAKE_CURRENT_SOURCE_DIR}/nested.cmake)
  set_tests_properties(configure.${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
endfunction()

string(STRIP "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" decide_own_flags)
if(NOT CMAKE_CROSSCOMPILING AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT decide_own_flags
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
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
      set(args -DCMAKE_CXX_COMPILER=${compiler})
      set(name target_of_${compiler}_with_no_cross_settings)
    else()
      set(args ${cross} -DCMAKE_SYSTEM_PROCESSOR=${processor} -DCMAKE_CXX_COMPILER=${compiler})
      set(name target_of_${compiler}_as_${processor})
    endif()
    decide_configure_row(${name} NEEDS ${compiler} ARGS ${args}
      EXPECT DECIDE_RUNTIME=${runtime} DECIDE_PACKAGE_DEB_ARCH=${deb} DECIDE_PACKAGE_RPM_ARCH=${rpm})
  endforeach()
  # An i386 compiler on this x86-64 kernel builds on the C library, and its
  # program runs here; an armhf cross build as debhelper spells it (armv7l)
  # and linked dynamically makes its .deb, dpkg-shlibdeps reading the
  # target's libraries.
  decide_configure_row(i686_compiler_with_no_cross_settings_builds_and_runs NEEDS i686-linux-gnu-g++
    ARGS -DCMAKE_CXX_COMPILER=i686-linux-gnu-g++ RUN itself)
  decide_configure_row(armhf_as_debhelper_configures_it_makes_its_deb
    NEEDS arm-linux-gnueabihf-g++ dpkg-shlibdeps
    ARGS ${cross} -DCMAKE_SYSTEM_PROCESSOR=armv7l -DCMAKE_CXX_COMPILER=arm-linux-gnueabihf-g++
         -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O2 -DDECIDE_LINK=dynamic
    DEB decide_${PROJECT_VERSION}_armhf.deb "^libc6 \\(>= [0-9.]+\\), libgcc-s1 \\(>= [0-9.]+\\)$")

  # A target that no toolchain file is for: Debian's name of the compiler's
  # triplet. Compiled only: there is no C library for it here.
  decide_configure_row(target_of_clang_for_powerpc64_by_its_triplet NEEDS clang++
    ARGS ${cross} -DCMAKE_SYSTEM_PROCESSOR=ppc -DCMAKE_CXX_COMPILER=clang++
         -DCMAKE_CXX_COMPILER_TARGET=powerpc64-linux-gnu -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
    EXPECT DECIDE_RUNTIME=libc DECIDE_PACKAGE_DEB_ARCH=ppc64)

  # A cross build linked dynamically runs through its emulator, which finds
  # the target's loader and libraries: aarch64's, which are not on this
  # machine's own paths.
  decide_configure_row(cross_build_linked_dynamically_runs_through_its_emulator NEEDS qemu-aarch64
    ARGS --toolchain ${PROJECT_SOURCE_DIR}/cmake/aarch64.cmake -DDECIDE_RUNTIME=libc -DDECIDE_LINK=dynamic
    RUN qemu-aarch64-target)

  # Install folders given as absolute paths: under the prefix they are taken
  # relative to it, so that an install elsewhere and the packages hold them;
  # outside it, refused.
  decide_configure_row(absolute_install_folders_under_the_prefix
    ARGS -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_DOCDIR=/usr/share/doc/decide
         -DCMAKE_INSTALL_MANDIR=/usr//share/man/ -DCMAKE_INSTALL_DATADIR=/usr/share
    COMPONENT license INSTALLED share/doc/decide/LICENSE)
  decide_configure_row(absolute_install_folder_outside_the_prefix
    ARGS -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_DOCDIR=/opt/doc
    REFUSED "CMAKE_INSTALL_DOCDIR is /opt/doc, outside CMAKE_INSTALL_PREFIX")
  decide_configure_row(absolute_man_folder_beside_the_prefix
    ARGS -DCMAKE_INSTALL_PREFIX=/usr/local -DCMAKE_INSTALL_MANDIR=/usr/local/../share/man
    REFUSED "CMAKE_INSTALL_MANDIR is /usr/local/../share/man, outside CMAKE_INSTALL_PREFIX")
endif()
