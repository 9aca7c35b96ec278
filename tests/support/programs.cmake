# The tests' own programs, and GoogleTest's.

# A program of the tests', from its sources; DYNAMIC links it on the target's
# C library where the emulator can be told where that is (qemu-user's -L).
function(decide_add_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "DYNAMIC" "" "")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE decide_warnings)
  if(arg_DYNAMIC AND decide_qemu_sysroot)
    decide_position_independent(${name})
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR};-L;${decide_qemu_sysroot}")
  elseif(CMAKE_CROSSCOMPILING)
    # For qemu-user, which has no sysroot of its own, and wine, which has no
    # DLL of the compiler's.
    target_link_options(${name} PRIVATE -static)
  else()
    decide_position_independent(${name})
  endif()
endfunction()

# The target's libraries, for qemu-user, where a cross build runs its programs
# through the qemu-user that its toolchain file found (cmake/linux-cross.cmake).
set(decide_qemu_sysroot "")
if(CMAKE_CROSSCOMPILING AND DECIDE_QEMU AND CMAKE_CROSSCOMPILING_EMULATOR STREQUAL DECIDE_QEMU
   AND IS_DIRECTORY "${CMAKE_FIND_ROOT_PATH}/lib")
  set(decide_qemu_sysroot "${CMAKE_FIND_ROOT_PATH}")
endif()

# A cross build's test name: the native build's test program of FOLDER
# (under DECIDE_HOST_TESTS), the first of PROGRAMS found there, run against
# this build's programs through the emulator, each named to it in
# ENVIRONMENT. Left out, with a word, where that build has no such program.
function(decide_add_host_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "PROGRAMS;ENVIRONMENT")
  unset(host_test) # found afresh, whatever the caller's scope holds
  find_program(host_test NAMES ${arg_PROGRAMS} PATHS ${DECIDE_HOST_TESTS}/${arg_FOLDER}
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH NO_CACHE)
  if(NOT host_test)
    message(STATUS "No ${arg_FOLDER} tests in ${DECIDE_HOST_TESTS}/${arg_FOLDER} (build the "
      "release preset first): ${name} is left out")
    return()
  endif()
  add_test(NAME ${name} COMMAND ${host_test} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "${arg_ENVIRONMENT};DECIDE_TEST_EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}")
endfunction()

# GoogleTest lists a program's tests by running it, as it is built: not
# where this machine cannot run it (decide_not_run).
set(decide_gtest OFF)
if(decide_not_run)
  return()
endif()

# GoogleTest for the target: the system's, or else one built here from the
# sources of Debian's googletest package, as a cross build needs (Debian has
# no libgtest for its cross compilers; and its libgtest is built with
# libstdc++ as it comes, which a build with another C++ library, libc++ by
# -stdlib=libc++, or with libstdc++'s debug mode, whose containers differ,
# cannot link). Not for Windows, whose tests would need POSIX.
if(DECIDE_WITH_LIBSTDCXX AND NOT DECIDE_WITH_GLIBCXX_DEBUG)
  find_package(GTest)
endif()
set(DECIDE_GTEST_SOURCES /usr/src/googletest CACHE PATH
  "GoogleTest's sources, built for the target where it has no GoogleTest")
if(NOT GTest_FOUND AND NOT WIN32 AND EXISTS ${DECIDE_GTEST_SOURCES}/CMakeLists.txt)
  # Its project enables C too, which the C++ build's flags must suit (Clang's
  # -stdlib=libc++ among the link flags): by Clang's C compiler, beside the C++
  # one, where neither CC nor a toolchain names one.
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if(NOT C IN_LIST languages AND NOT CMAKE_C_COMPILER AND NOT DEFINED ENV{CC}
     AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    string(REGEX REPLACE "clang\\+\\+([-0-9.]*)$" "clang\\1" c_compiler "${CMAKE_CXX_COMPILER}")
    if(EXISTS "${c_compiler}" AND NOT c_compiler STREQUAL CMAKE_CXX_COMPILER)
      set(CMAKE_C_COMPILER "${c_compiler}")
    endif()
  endif()
  set(BUILD_GMOCK OFF)
  set(INSTALL_GTEST OFF) # nothing of it in the install or the packages
  add_subdirectory(${DECIDE_GTEST_SOURCES} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its warnings are not this project's to fix, nor to show a packager (GCC 12
  # finds a false -Wrestrict in it).
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
  set(GTest_FOUND ON)
endif()
if(NOT GTest_FOUND)
  if(NOT WIN32)
    decide_require(OFF "GoogleTest (Debian's libgtest-dev, or its sources in ${DECIDE_GTEST_SOURCES})")
  endif()
  if(NOT (CMAKE_CROSSCOMPILING AND WIN32))
    message(WARNING "GoogleTest was not found, nor its sources in ${DECIDE_GTEST_SOURCES} "
      "(Debian's googletest): only the end-to-end cases are built")
  endif()
  return()
endif()
include(GoogleTest)
set(decide_gtest ON)

# A program of GoogleTest's tests, from SOURCES, with gtest_main and LIBS,
# whose tests ctest names PREFIX and GoogleTest's name. Listed by running
# it, through the emulator in a cross build. Linked dynamically where it can
# be: GoogleTest calls getaddrinfo (to stream its results), which a static
# link warns of at every program. GoogleTest's
# TempDir() is the program's build folder (TEST_TMPDIR), so that a test's
# files stay in the build.
function(decide_add_gtest)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;PREFIX" "SOURCES;LIBS")
  decide_add_test_program(${arg_NAME} ${arg_SOURCES} DYNAMIC)
  target_link_libraries(${arg_NAME} PRIVATE GTest::gtest_main ${arg_LIBS})
  gtest_discover_tests(${arg_NAME} TEST_PREFIX "${arg_PREFIX}"
    PROPERTIES ENVIRONMENT "TEST_TMPDIR=${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
