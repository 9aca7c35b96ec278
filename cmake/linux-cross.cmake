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
