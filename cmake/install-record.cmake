# The record of an install, which the uninstall target undoes
# (cmake/uninstall.cmake): the files that `cmake --install` put in place and
# the folders that it made for them, each as a whole path with the DESTDIR,
# and the DESTDIR, as given and resolved. CMake's own install_manifest.txt
# cannot serve: it has a path a line, and a path may hold a newline.
#
# The install script includes this file and calls decide_install_begin before
# its first file and decide_install_end after its last. Only a whole install
# by cmake --install (or the install target) is recorded: not one component,
# and not cpack's, which is no script. DECIDE_INSTALL_RECORD, given to the
# install script, puts the record elsewhere: the tests install with one of
# their own, so that the build's stays as it was.
#
# The paths are resolved as CMake resolves them: a relative prefix or
# DESTDIR against the folder that the install runs in. A path with a ';'
# (CMake's list separator) is refused, as is a '\' outside Windows (CMake
# takes it for a '/'): the install could not be recorded as it was made.
#
# In a list a path is in hexadecimal: CMake would join two paths where one
# holds a '[' without its ']'. The bytes sort as they did, so a folder still
# sorts before what it holds.

cmake_policy(VERSION 3.25) # for these functions: the install script sets none

# VALUE in CMake's code, as a bracket argument that nothing in it closes. The
# newline after the opening bracket is dropped, so the value keeps its own.
function(decide_bracket variable value)
  set(equals "")
  # With the closing bracket's first ']': a value may end with a ']'.
  string(FIND "${value}]" "]]" at)
  while(NOT at EQUAL -1)
    string(APPEND equals "=")
    string(FIND "${value}]" "]${equals}]" at)
  endwhile()
  set(${variable} "[${equals}[\n${value}]${equals}]" PARENT_SCOPE)
endfunction()

# The text of a path in hexadecimal.
function(decide_unhex variable hex)
  set(text "")
  string(LENGTH "${hex}" length)
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR byte "0x${byte}")
    string(ASCII ${byte} character)
    string(APPEND text "${character}")
    math(EXPR at "${at} + 2")
  endwhile()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Writes RECORD: DESTDIR as given and resolved, the prefix, and the files and
# the folders, lists in hexadecimal.
function(decide_write_record record destdir_given destdir prefix files folders)
  set(text "# The install that `cmake --build BUILD --target uninstall` undoes.\n")
  foreach(name destdir_given destdir prefix)
    decide_bracket(value "${${name}}")
    string(APPEND text "set(decide_${name} ${value})\n")
  endforeach()
  string(REPLACE ";" "\n  " files "${files}")
  string(REPLACE ";" "\n  " folders "${folders}")
  string(APPEND text "set(decide_files\n  ${files})\nset(decide_folders\n  ${folders})\n")
  file(WRITE "${record}" "${text}")
endfunction()

# Ends the install before it starts if PATH cannot be recorded.
function(decide_install_refuse path)
  string(FIND "${path}" ";" semicolon)
  string(FIND "${path}" "\\" backslash)
  if(NOT semicolon EQUAL -1)
    message(FATAL_ERROR "decide: cannot install under '${path}': CMake cannot record a path with a ';'")
  elseif(NOT backslash EQUAL -1 AND NOT CMAKE_HOST_WIN32)
    message(FATAL_ERROR "decide: cannot install under '${path}': CMake takes its '\\' for a '/'")
  endif()
endfunction()

# Resolves the prefix and DESTDIR, and notes the folders that the install is
# about to make under each of the further arguments, the destinations
# (relative to the prefix, or whole paths).
function(decide_install_begin record)
  decide_install_refuse("${CMAKE_INSTALL_PREFIX}")
  decide_install_refuse("$ENV{DESTDIR}")
  if(NOT DEFINED CMAKE_SCRIPT_MODE_FILE)
    return() # cpack, whose paths are its own
  endif()

  # The folder that the install runs in: file(INSTALL) resolves a relative
  # destination against it, and the system a relative DESTDIR, which
  # file(INSTALL) puts as it is before each path.
  set(here "${CMAKE_CURRENT_BINARY_DIR}")
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  if(NOT prefix STREQUAL "" AND NOT IS_ABSOLUTE "${prefix}") # "" is "/", its "/" cut
    set(prefix "${here}/${prefix}")
    set(CMAKE_INSTALL_PREFIX "${prefix}" PARENT_SCOPE)
  endif()
  set(destdir_given "$ENV{DESTDIR}")
  set(destdir "${destdir_given}")
  if(NOT destdir STREQUAL "" AND NOT IS_ABSOLUTE "${destdir}")
    set(destdir "${here}/${destdir}")
    set(ENV{DESTDIR} "${destdir}")
  endif()
  if(CMAKE_INSTALL_COMPONENT)
    return()
  endif()
  if(DEFINED DECIDE_INSTALL_RECORD)
    set(record "${DECIDE_INSTALL_RECORD}")
  endif()

  # An install again at the same place keeps the folders that the last one
  # made there, which are still its own.
  set(folders "")
  if(EXISTS "${record}")
    include("${record}")
    if(decide_destdir STREQUAL destdir AND decide_prefix STREQUAL prefix)
      set(folders "${decide_folders}")
    endif()
  endif()
  foreach(destination IN LISTS ARGN)
    if(destination STREQUAL ".")
      set(folder "${destdir}${prefix}")
    elseif(IS_ABSOLUTE "${destination}")
      set(folder "${destdir}${destination}")
    else()
      set(folder "${destdir}${prefix}/${destination}")
    endif()
    # Up to the first folder there is, which needs none of it: a symbolic
    # link, even a dangling one, is not the install's to remove.
    while(NOT EXISTS "${folder}" AND NOT IS_SYMLINK "${folder}")
      string(HEX "${folder}" hex)
      list(APPEND folders ${hex})
      get_filename_component(above "${folder}" DIRECTORY)
      if(above STREQUAL folder OR above STREQUAL "")
        break()
      endif()
      set(folder "${above}")
    endwhile()
  endforeach()
  set_property(GLOBAL PROPERTY decide_install_record "${record}")
  foreach(name destdir_given destdir prefix folders)
    set_property(GLOBAL PROPERTY decide_install_${name} "${${name}}")
  endforeach()
endfunction()

# Writes the record of the install, once its last file is in place.
function(decide_install_end)
  get_property(record GLOBAL PROPERTY decide_install_record)
  if(NOT record)
    return()
  endif()
  foreach(name destdir_given destdir prefix folders)
    get_property(${name} GLOBAL PROPERTY decide_install_${name})
  endforeach()
  # The paths as installed, without the DESTDIR, split by hand: CMake's list
  # would join two paths where one has a '[' without its ']'.
  set(files "")
  set(rest "${CMAKE_INSTALL_MANIFEST_FILES}")
  while(NOT rest STREQUAL "")
    string(FIND "${rest}" ";" at)
    if(at EQUAL -1)
      set(file "${rest}")
      set(rest "")
    else()
      string(SUBSTRING "${rest}" 0 ${at} file)
      math(EXPR at "${at} + 1")
      string(SUBSTRING "${rest}" ${at} -1 rest)
    endif()
    if(NOT file STREQUAL "")
      # No "/./", which a destination of "." leaves.
      string(FIND "${file}" "/./" at)
      while(NOT at EQUAL -1)
        string(REPLACE "/./" "/" file "${file}")
        string(FIND "${file}" "/./" at)
      endwhile()
      string(HEX "${destdir}${file}" hex)
      list(APPEND files ${hex})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES files)
  # Of the folders that were not there, those that the install made: not
  # every destination has a file.
  set(made "")
  foreach(hex IN LISTS folders)
    decide_unhex(folder ${hex})
    if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
      list(APPEND made ${hex})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES made)
  decide_write_record("${record}" "${destdir_given}" "${destdir}" "${prefix}" "${files}" "${made}")
endfunction()
