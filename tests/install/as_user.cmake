# An install by root and then by another user from the same build folder,
# the user's, as after the README's `sudo cmake --install`: no install may
# leave files that no record names, and each is undone by whoever made it.
# The build folder is a copy of the build's install script in a folder that
# the user owns (script_copy.cmake); root's prefix is a folder of root's.
#
#   cmake -DBUILD=folder -DUNINSTALL=cmake/uninstall.cmake -DPROGRAM=bin/decide
#         -DSCRATCH=folder -DSETPRIV=setpriv -P as_user.cmake
#
# Skipped unless run as root, who alone can be another user; setpriv
# (util-linux) missing is a skip too, and a failure under DECIDE_REQUIRE_ALL;
# and so is a build or sources that the user cannot reach.

cmake_policy(VERSION 3.25)

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  message("skipped: not run as root, who alone can install as root and then as another user")
  return()
endif()
if(NOT SETPRIV)
  if(DEFINED ENV{DECIDE_REQUIRE_ALL})
    message(FATAL_ERROR "setpriv (util-linux) was not found, and DECIDE_REQUIRE_ALL asks for every test")
  endif()
  message("skipped: setpriv (util-linux) was not found")
  return()
endif()

set(user 65534)
file(REMOVE_RECURSE "${SCRATCH}")
set(build "${SCRATCH}/build")
set(home "${SCRATCH}/home")
set(system "${SCRATCH}/system")
file(MAKE_DIRECTORY "${home}" "${system}")
include("${CMAKE_CURRENT_LIST_DIR}/script_copy.cmake")
decide_copy_install_script("${BUILD}" "${build}")
execute_process(COMMAND chown -R ${user}:${user} "${build}" "${home}" COMMAND_ERROR_IS_FATAL ANY)

# Below a folder closed to other users (mktemp -d's, as in CI's packaging
# build) the user reaches neither the build nor the sources, nor a copy in the
# scratch folder, which is below it too: a skip, for the place and not for a
# missing package, so DECIDE_REQUIRE_ALL asks nothing of it.
foreach(needed IN ITEMS "${build}/cmake_install.cmake" "${BUILD}/cmake_install.cmake" "${UNINSTALL}")
  execute_process(COMMAND ${SETPRIV} --reuid=${user} --regid=${user} --clear-groups -- test -r "${needed}"
                  RESULT_VARIABLE unreadable)
  if(unreadable)
    file(REMOVE_RECURSE "${SCRATCH}")
    message("skipped: user ${user} cannot read ${needed}: a folder above it is closed to other users")
    return()
  endif()
endforeach()

# Runs COMMAND... as WHO (root or user) in the build folder; sets status and said.
function(as who)
  set(become "")
  if(who STREQUAL "user")
    set(become ${SETPRIV} --reuid=${user} --regid=${user} --clear-groups --)
  endif()
  execute_process(COMMAND ${become} ${ARGN} WORKING_DIRECTORY "${build}" TIMEOUT 60
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(status "${status}" PARENT_SCOPE)
  set(said "${out}${err}" PARENT_SCOPE)
endfunction()
function(install who prefix)
  as(${who} ${CMAKE_COMMAND} "-DCMAKE_INSTALL_PREFIX=${prefix}" -P "${build}/cmake_install.cmake")
  set(status "${status}" PARENT_SCOPE)
  set(said "${said}" PARENT_SCOPE)
endfunction()
function(uninstall who)
  file(REMOVE "${build}/uninstalled")
  as(${who} ${CMAKE_COMMAND} -DRECORD=install_record.cmake "-DDONE=${build}/uninstalled" -P "${UNINSTALL}")
  set(done FALSE)
  if(EXISTS "${build}/uninstalled")
    set(done TRUE)
  endif()
  set(done ${done} PARENT_SCOPE)
  set(said "${said}" PARENT_SCOPE)
endfunction()
function(fail text)
  message(FATAL_ERROR "${text}, and said:\n${said}")
endfunction()
# The install's one line: CMake's banner, then the line as it is.
function(expect_install_refused regex)
  if(NOT status OR NOT said MATCHES "\n +decide: ${regex}\n" OR EXISTS "${home}/opt")
    fail("the user's install was not refused before it made anything, with '${regex}'")
  endif()
endfunction()

install(root "${system}")
if(status OR NOT EXISTS "${system}/${PROGRAM}")
  fail("root's install failed")
endif()

# Root's install is not undone: the user's would leave it without a record.
install(user "${home}/opt")
expect_install_refused("cannot install to [^\n]*/home/opt: [^\n]*/install_record.cmake holds the install to [^\n]*/system, which is not undone [^\n]*")
# Nor can the user undo it: nothing removed, the record kept.
uninstall(user)
if(done OR NOT said MATCHES "decide uninstall: could not remove [^\n]*/system/${PROGRAM} [^\n]*: the record keeps them\n$"
   OR NOT EXISTS "${system}/${PROGRAM}" OR NOT EXISTS "${build}/install_record.cmake")
  fail("the user's uninstall of root's install did not refuse in one line, keeping it all")
endif()
# Root undoes it, and with it CMake's manifest, which the user could not write.
uninstall(root)
if(NOT done OR EXISTS "${system}/${PROGRAM}" OR EXISTS "${build}/install_record.cmake"
   OR EXISTS "${build}/install_manifest.txt")
  fail("root's uninstall did not remove its install, its record and CMake's manifest")
endif()
# Now the user installs and uninstalls.
install(user "${home}/opt")
if(status OR NOT EXISTS "${home}/opt/${PROGRAM}")
  fail("the user's install after root's uninstall failed")
endif()
uninstall(user)
if(NOT done OR EXISTS "${home}/opt")
  fail("the user's uninstall did not remove the user's install")
endif()

# A record of root's whose files are gone holds nothing, but the user cannot
# write it: refused, until root drops it.
install(root "${system}")
file(REMOVE_RECURSE "${system}")
file(MAKE_DIRECTORY "${system}")
install(user "${home}/opt")
expect_install_refused("cannot install: [^\n]*/install_record.cmake cannot be written \\(Permission denied\\); [^\n]*")
file(REMOVE "${build}/install_record.cmake")
install(user "${home}/opt")
expect_install_refused("cannot install: [^\n]*/install_manifest.txt cannot be written \\(Permission denied\\); [^\n]*")
file(REMOVE "${build}/install_manifest.txt")
install(user "${home}/opt")
if(status OR NOT EXISTS "${home}/opt/${PROGRAM}")
  fail("the user's install once root's record was dropped failed")
endif()
uninstall(user)
if(NOT done OR EXISTS "${home}/opt")
  fail("the user's last uninstall did not remove the user's install")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
