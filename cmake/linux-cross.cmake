# What every Linux cross build shares: Debian's cross compiler for
# DECIDE_TRIPLE, its libraries only, and qemu-user to run what it builds
# (DECIDE_QEMU_NAME), which the tests then go through. Included by the
# toolchain file of each architecture, which sets those two,
# CMAKE_SYSTEM_PROCESSOR, the compiler's macros by which configure knows its
# target (DECIDE_ARCH_CONDITION, a preprocessor condition), and the
# architecture's names in Debian's and RPM's words (DECIDE_DEB_ARCH,
# DECIDE_RPM_ARCH), which the packages take; a build for that target
# without the file reads them from it.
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
# An emulator given on the command line, if only an empty one (to run none), wins.
if(DECIDE_QEMU AND NOT DEFINED CACHE{CMAKE_CROSSCOMPILING_EMULATOR})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DECIDE_QEMU})
endif()
