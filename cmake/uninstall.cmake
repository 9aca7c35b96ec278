# Undoes the install that RECORD holds (cmake/install-record.cmake): removes
# the files that it put in place, and then each folder that it made, by
# rmdir, which the system refuses for a folder that is not empty. No listing
# of a folder decides it, so no path is ever taken for a pattern.
#
#   cmake -DRECORD=path [-DDONE=path] -P uninstall.cmake
#
# It takes the install's DESTDIR: a relative one as given to the install
# means what it meant there, and a '/' at the end changes nothing. Given
# another, or when a file of the install is not there (or is a folder now),
# it says so in one line, removes nothing and keeps the record. Once it has
# removed the files it removes the record and CMake's manifests of the
# install. With no record there is nothing to undo, which is no failure: it
# says so in one line. With DONE it writes DONE when it has nothing left to
# undo, and otherwise says why in that line and ends 0: cmake -P ends with
# another status only after an error's banner, which would bury the line.
# The uninstall target, and BUILD/uninstall, fail when DONE is not there.

cmake_policy(VERSION 3.25) # a script run by -P has no policies of its own

# The script, as a function, so that it can stop at a refusal.
function(decide_uninstall)
  if(DEFINED DONE)
    file(REMOVE "${DONE}")
  endif()
  if(NOT EXISTS "${RECORD}")
    message(NOTICE "decide uninstall: nothing to uninstall: this build has no record of an install (none yet, or it was undone)")
    decide_done()
    return()
  endif()
  include("${RECORD}")

  set(destdir "$ENV{DESTDIR}")
  decide_normal(given "${destdir}")
  decide_normal(as_given "${decide_destdir_given}")
  if(given STREQUAL as_given)
    set(destdir "${decide_destdir}")
  endif()
  decide_normal(wanted "${decide_destdir}")
  decide_normal(given "${destdir}")
  if(NOT given STREQUAL wanted)
    decide_describe(install "${decide_destdir}")
    decide_describe(uninstall "$ENV{DESTDIR}")
    decide_refuse("the install was ${install}, this uninstall is ${uninstall}: nothing removed")
    return()
  endif()

  set(missing "")
  foreach(hex IN LISTS decide_files)
    decide_unhex(file ${hex})
    if(NOT IS_SYMLINK "${file}" AND (NOT EXISTS "${file}" OR IS_DIRECTORY "${file}"))
      list(APPEND missing ${hex})
    endif()
  endforeach()
  if(missing)
    decide_count(count all first missing)
    if(IS_DIRECTORY "${first}")
      set(what "is a folder now")
    else()
      set(what "is not there")
    endif()
    decide_refuse("${first} ${what} (of the install's ${all} files, ${count} missing): nothing removed")
    return()
  endif()

  set(left "")
  foreach(hex IN LISTS decide_files)
    decide_unhex(file ${hex})
    file(REMOVE "${file}")
    if(IS_SYMLINK "${file}" OR EXISTS "${file}") # file(REMOVE) does not say
      list(APPEND left ${hex})
    else()
      message(STATUS "Removing ${file}")
    endif()
  endforeach()
  if(left)
    # The record keeps what is left, for an uninstall that can remove it
    # (and is not rewritten when nothing was removed: an uninstall without
    # the rights of a `sudo cmake --install` may not write it either).
    if(NOT left STREQUAL decide_files)
      decide_write_record("${RECORD}" "${decide_destdir_given}" "${decide_destdir}" "${decide_prefix}"
                          "${left}" "${decide_folders}" "${decide_manifests}")
    endif()
    decide_count(count all first left)
    decide_refuse("could not remove ${first} (of the install's ${all} files, ${count} left): the record keeps them")
    return()
  endif()

  # Deepest first: in descending order what a folder holds comes before it.
  set(folders "${decide_folders}")
  list(SORT folders ORDER DESCENDING)
  find_program(rmdir rmdir)
  foreach(hex IN LISTS folders)
    decide_unhex(folder ${hex})
    if(NOT rmdir)
      message(STATUS "Keeping ${folder}/: there is no rmdir to remove it only if it is empty")
    elseif(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
      execute_process(COMMAND ${rmdir} -- "${folder}" RESULT_VARIABLE failed
                      OUTPUT_QUIET ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE)
      if(failed)
        string(REGEX REPLACE "^.*: " "" why "${why}") # the system's words, after rmdir's
        message(STATUS "Keeping ${folder}/: ${why}")
      else()
        message(STATUS "Removing ${folder}/")
      endif()
    endif()
  endforeach()
  # CMake's manifests of the install: an install by another user could not
  # write them again.
  foreach(hex IN LISTS decide_manifests)
    decide_unhex(manifest ${hex})
    file(REMOVE "${manifest}")
  endforeach()
  file(REMOVE "${RECORD}")
  decide_done()
endfunction()

# Says that nothing is left to undo, where DONE asks.
function(decide_done)
  if(DEFINED DONE)
    file(WRITE "${DONE}" "")
  endif()
endfunction()

# How many of the install's files LIST holds, of how many, and the first.
function(decide_count count all first list)
  list(LENGTH ${list} length)
  list(LENGTH decide_files files)
  list(GET ${list} 0 hex)
  decide_unhex(path ${hex})
  set(${count} ${length} PARENT_SCOPE)
  set(${all} ${files} PARENT_SCOPE)
  set(${first} "${path}" PARENT_SCOPE)
endfunction()

# The one line of a refusal.
function(decide_refuse text)
  if(DEFINED DONE)
    message(NOTICE "decide uninstall: ${text}")
  else()
    message(FATAL_ERROR "decide uninstall: ${text}")
  endif()
endfunction()

# PATH as a DESTDIR to compare: "" and "/" alike, and no "." or "//".
function(decide_normal variable path)
  cmake_path(NORMAL_PATH path)
  string(REGEX REPLACE "/+$" "" path "${path}")
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()

# DESTDIR in words.
function(decide_describe variable destdir)
  if(destdir STREQUAL "")
    set(${variable} "without a DESTDIR" PARENT_SCOPE)
  else()
    set(${variable} "under DESTDIR=${destdir}" PARENT_SCOPE)
  endif()
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/install-record.cmake") # decide_unhex, decide_write_record
decide_uninstall()
