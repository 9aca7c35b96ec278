# The tests' own programs, and GoogleTest's.

# A program of the tests', from its sources.
function(decide_add_test_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE decide_warnings)
  if(CMAKE_CROSSCOMPILING)
    # For qemu-user, which has no sysroot of its own, and wine, which has no
    # DLL of the compiler's.
    target_link_options(${name} PRIVATE -static)
  else()
    decide_position_independent(${name})
  endif()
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
  # Its warnings are not this project's to fix (GCC 12 finds a false -Wrestrict).
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  set(GTest_FOUND ON)
endif()
if(NOT GTest_FOUND)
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
# it, through the emulator in a cross build.
function(decide_add_gtest)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;PREFIX" "SOURCES;LIBS")
  decide_add_test_program(${arg_NAME} ${arg_SOURCES})
  target_link_libraries(${arg_NAME} PRIVATE GTest::gtest_main ${arg_LIBS})
  gtest_discover_tests(${arg_NAME} TEST_PREFIX "${arg_PREFIX}")
endfunction()
