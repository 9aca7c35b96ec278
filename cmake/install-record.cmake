# The record of an install, which the uninstall (cmake/uninstall.cmake)
# undoes: the files that `cmake --install` put in place and the folders that
# it made for them, each as a whole path with the DESTDIR; the DESTDIR, as
# given and resolved; and CMake's install_manifest files that the install
# wrote, which the uninstall removes with the record. CMake's own
# install_manifest.txt cannot serve: it has a path a line, and a path may
# hold a newline.
#
# The install script includes this file and calls decide_install_begin before
# its first file and decide_install_end after its last. An install by cmake
# --install (or the install target) is recorded, whole or one component; not
# cpack's, which is no script. An install again at the same place adds to the
# record: what the last one put there and is still there stays in it.
# DECIDE_INSTALL_RECORD, given to the install script, puts the record
# elsewhere: the tests install with one of their own.
#
# No install leaves files that no record names. Before it copies anything an
# install refuses in one line where the build's record holds an install at
# another place that is not undone (its files would have no record left), or
# where the record or CMake's manifest cannot be written (as after a `sudo
# cmake --install`, for another user).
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

# The text of bytes in hexadecimal: a path here, a test's input bytes in
# tests/cases/run_case.cmake.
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

# Writes RECORD: DESTDIR as given and resolved, the prefix, and the files,
# the folders and CMake's manifests, lists in hexadecimal.
function(decide_write_record record destdir_given destdir prefix files folders manifests)
  set(text "# The install that `cmake --build BUILD --target uninstall` undoes.\n")
  foreach(name destdir_given destdir prefix)
    decide_bracket(value "${${name}}")
    string(APPEND text "set(decide_${name} ${value})\n")
  endforeach()
  foreach(name files folders manifests)
    string(REPLACE ";" "\n  " list "${${name}}")
    string(APPEND text "set(decide_${name}\n  ${list})\n")
  endforeach()
  file(WRITE "${record}" "${text}")
endfunction()

# Whether PATH is there, as a file, a folder or a symbolic link, even a
# dangling one.
function(decide_there variable path)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    set(${variable} TRUE PARENT_SCOPE)
  else()
    set(${variable} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Whether this user can write FILE, as the install will: opened for appending
# by another cmake, which reports a failure without ending this one. A file
# that is not there yet is made and removed again. Sets VARIABLE to "" or to
# the system's words.
function(decide_writable variable file)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DDECIDE_WRITABLE=${file}" -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE why)
  if(failed)
    if(why MATCHES "failed to open for [a-z]+ \\(([^)\n]+)\\)")
      set(why "${CMAKE_MATCH_1}")
    else()
      set(why "not writable")
    endif()
    set(${variable} "${why}" PARENT_SCOPE)
  else()
    set(${variable} "" PARENT_SCOPE)
  endif()
endfunction()

# The place of an install in words: the prefix, and the DESTDIR if any.
function(decide_place variable destdir prefix)
  if(destdir STREQUAL "")
    set(${variable} "${prefix}" PARENT_SCOPE)
  else()
    set(${variable} "${prefix} under DESTDIR=${destdir}" PARENT_SCOPE)
  endif()
endfunction()

# Ends the install before it starts if PATH cannot be recorded.
function(decide_install_refuse path)
  string(FIND "${path}" ";" semicolon)
  string(FIND "${path}" "\\" backslash)
  if(NOT semicolon EQUAL -1)
    decide_install_refused("cannot install under '${path}': CMake cannot record a path with a ';'")
  elseif(NOT backslash EQUAL -1 AND NOT CMAKE_HOST_WIN32)
    decide_install_refused("cannot install under '${path}': CMake takes its '\\' for a '/'")
  endif()
endfunction()

# Ends the install with TEXT and what follows it, one line that CMake does not
# wrap (it keeps a line that starts with a space as it is).
function(decide_install_refused text)
  message(FATAL_ERROR " decide: ${text}${ARGV1}")
endfunction()

# Resolves the prefix and DESTDIR, checks that the install can be recorded,
# and notes the folders that the install is about to make under each of the
# further arguments, the destinations (relative to the prefix, or whole
# paths). MANIFEST is where CMake writes its manifest, less ".txt".
function(decide_install_begin record manifest)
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
  if(DEFINED DECIDE_INSTALL_RECORD)
    set(record "${DECIDE_INSTALL_RECORD}")
  endif()
  if(CMAKE_INSTALL_COMPONENT)
    set(manifest "${manifest}_${CMAKE_INSTALL_COMPONENT}.txt")
  else()
    set(manifest "${manifest}.txt")
  endif()

  # An install again at the same place keeps what the last one put there and
  # is still there, its folders among them, which are still its own. An
  # install elsewhere would leave the last one's files with no record: not
  # while any of them is there.
  set(files "")
  set(folders "")
  set(manifests "")
  if(EXISTS "${record}")
    include("${record}")
    if(decide_destdir STREQUAL destdir AND decide_prefix STREQUAL prefix)
      foreach(hex IN LISTS decide_files)
        decide_unhex(file ${hex})
        decide_there(there "${file}")
        if(there)
          list(APPEND files ${hex})
        endif()
      endforeach()
      set(folders "${decide_folders}")
      set(manifests "${decide_manifests}")
    else()
      foreach(hex IN LISTS decide_files)
        decide_unhex(file ${hex})
        decide_there(there "${file}")
        if(there)
          decide_place(old "${decide_destdir}" "${decide_prefix}")
          decide_place(new "${destdir}" "${prefix}")
          decide_install_refused("cannot install to ${new}: ${record} holds the install to ${old}, "
            "which is not undone (uninstall it first, as whoever installed it, or install from another build folder)")
        endif()
      endforeach()
    endif()
  endif()
  foreach(file IN ITEMS "${record}" "${manifest}")
    decide_writable(why "${file}")
    if(why)
      decide_install_refused("cannot install: ${file} cannot be written (${why}); "
        "an install by another user made it: uninstall that as that user, or install from a build folder of your own")
    endif()
  endforeach()
  string(HEX "${manifest}" hex)
  list(APPEND manifests ${hex})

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
  foreach(name destdir_given destdir prefix files folders manifests)
    set_property(GLOBAL PROPERTY decide_install_${name} "${${name}}")
  endforeach()
endfunction()

# Writes the record of the install, once its last file is in place.
function(decide_install_end)
  get_property(record GLOBAL PROPERTY decide_install_record)
  if(NOT record)
    return()
  endif()
  foreach(name destdir_given destdir prefix files folders manifests)
    get_property(${name} GLOBAL PROPERTY decide_install_${name})
  endforeach()
  # The paths as installed, without the DESTDIR, split by hand: CMake's list
  # would join two paths where one has a '[' without its ']'.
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
  list(REMOVE_DUPLICATES manifests)
  decide_write_record("${record}" "${destdir_given}" "${destdir}" "${prefix}" "${files}" "${made}" "${manifests}")
endfunction()

# Run by decide_writable, in a cmake of its own.
if(DEFINED DECIDE_WRITABLE)
  decide_there(there "${DECIDE_WRITABLE}")
  file(APPEND "${DECIDE_WRITABLE}" "")
  if(NOT there)
    file(REMOVE "${DECIDE_WRITABLE}")
  endif()
endif()
