# What every Linux cross build shares: Debian's cross compiler for
# DECIDE_TRIPLE, its libraries only, and qemu-user to run what it builds
# (DECIDE_QEMU_NAME) on the target's libraries, which the tests then go
# through. Included by the toolchain file of each architecture, which sets
# those two, CMAKE_SYSTEM_PROCESSOR, the compiler's macros by which configure
# knows its target (DECIDE_ARCH_CONDITION, a preprocessor condition), and the
# architecture's names in Debian's and RPM's words (DECIDE_DEB_ARCH,
# DECIDE_RPM_ARCH), which the packages take; a build for that target without
# the file reads them from it.
foreach(name IN ITEMS CMAKE_SYSTEM_PROCESSOR DECIDE_ARCH_CONDITION DECIDE_DEB_ARCH DECIDE_RPM_ARCH
                      DECIDE_TRIPLE DECIDE_QEMU_NAME)
  if(NOT ${name})
    message(FATAL_ERROR "${CMAKE_PARENT_LIST_FILE} sets no ${name}")
  endif()
endforeach()
# Configure reads a toolchain file for these facts alone, in any build.
if(DECIDE_TARGET_FACTS_ONLY)
  return()
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${DECIDE_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${DECIDE_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${DECIDE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(DECIDE_QEMU ${DECIDE_QEMU_NAME} NO_CMAKE_FIND_ROOT_PATH)
# qemu-user with the target's C library as its root for the dynamic loader
# (-L), so that a program linked dynamically finds /lib/ld-linux-*.so and
# its libraries where the cross compiler's packages put them. One program,
# as the tests take an emulator: a script in the build folder (not in a
# try_compile's, which runs nothing).
set(root "${CMAKE_SYSROOT}")
if(NOT root)
  set(root /usr/${DECIDE_TRIPLE})
endif()
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(DECIDE_QEMU AND IS_DIRECTORY "${root}" AND NOT in_try_compile)
  set(emulator ${CMAKE_BINARY_DIR}/${DECIDE_QEMU_NAME}-target)
  file(CONFIGURE OUTPUT ${emulator} @ONLY CONTENT [[#!/bin/sh
# @DECIDE_QEMU_NAME@ with the target's C library under @root@ (made by cmake/linux-cross.cmake)
exec '@DECIDE_QEMU@' -L '@root@' "$@"
]])
  file(CHMOD ${emulator} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
else()
  set(emulator ${DECIDE_QEMU})
endif()
# An emulator given on the command line, if only an empty one (to run none), wins.
if(DECIDE_QEMU AND NOT DEFINED CACHE{CMAKE_CROSSCOMPILING_EMULATOR})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${emulator})
endif()

# lld and mold as the cross compiler looks for them: GCC finds -fuse-ld=lld's
# ld.lld and -fuse-ld=mold's ld.mold in the folders of -B, and otherwise only
# as TRIPLE-ld.lld on PATH, which nothing installs. So the build links them in
# a folder of its own and gives it to every link, the compiler's checks
# among them: on top of the flags cached, as a preset gives them, or else in
# those that CMake caches (LDFLAGS among them). A try_compile project has it
# from the project that runs it. Only where the flags ask for one of them:
# the folder goes into a string of flags, which the shell splits at a space.
get_property(decide_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
set(decide_link_flags "$CACHE{CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_INIT} $ENV{LDFLAGS} $CACHE{DECIDE_LINUX_LINKER_FLAGS}")
if(NOT decide_in_try_compile AND decide_link_flags MATCHES "-fuse-ld=(lld|mold)")
  set(decide_linker ${CMAKE_MATCH_1})
  if(CMAKE_BINARY_DIR MATCHES "[] \t\n\"'$`\\;&|<>()*?[]")
    message(FATAL_ERROR "-fuse-ld=${decide_linker} in a cross build needs the build's own folder of "
      "linkers in the link flags, which cannot hold the characters of this build folder's path "
      "(${CMAKE_BINARY_DIR}): build in a folder whose path has none of them")
  endif()
  set(decide_linkers ${CMAKE_BINARY_DIR}/linkers)
  file(MAKE_DIRECTORY ${decide_linkers})
  foreach(linker IN ITEMS ld.lld:ld.lld ld.mold:mold)
    string(REPLACE ":" ";" linker ${linker})
    list(GET linker 0 name)
    list(GET linker 1 program)
    find_program(DECIDE_LINKER_${program} NAMES ${program} NO_CMAKE_FIND_ROOT_PATH)
    mark_as_advanced(DECIDE_LINKER_${program})
    if(DECIDE_LINKER_${program})
      file(CREATE_LINK ${DECIDE_LINKER_${program}} ${decide_linkers}/${name} SYMBOLIC)
    endif()
  endforeach()
  set(decide_linkers "-B${decide_linkers}/")
  if(DEFINED CACHE{CMAKE_EXE_LINKER_FLAGS})
    string(FIND "$CACHE{CMAKE_EXE_LINKER_FLAGS}" "${decide_linkers}" at)
    if(at EQUAL -1)
      set(CMAKE_EXE_LINKER_FLAGS "$CACHE{CMAKE_EXE_LINKER_FLAGS} ${decide_linkers}")
    endif()
  else()
    string(FIND "${CMAKE_EXE_LINKER_FLAGS_INIT}" "${decide_linkers}" at)
    if(at EQUAL -1)
      string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " ${decide_linkers}")
    endif()
  endif()
endif()
