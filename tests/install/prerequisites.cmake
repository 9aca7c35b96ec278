# tools/prerequisites on made-up machines: dpkg-query, apt-get, sudo and id
# are stand-ins in a folder of the test's own, the only one on PATH (with
# env, which the script runs apt-get through), so that no package is ever
# installed; as root the script runs as nobody besides, for whom a real
# apt-get could change nothing either (skipped where nobody cannot reach
# the script or the scratch folder). Each row: the packages installed, the
# user, whether there is sudo and apt-get, the arguments, and then what the
# script must end with, say on standard error and ask apt-get for.
#
#   cmake -DSCRIPT=tools/prerequisites -DSCRATCH=folder -DSETPRIV=setpriv
#         -DENV=env -DSH=sh -P prerequisites.cmake

cmake_policy(VERSION 3.25)

file(REMOVE_RECURSE "${SCRATCH}")
set(bin "${SCRATCH}/bin")
file(MAKE_DIRECTORY "${bin}")
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(become "")
if(uid STREQUAL "0")
  if(NOT SETPRIV)
    message(FATAL_ERROR "as root the test runs the script as nobody, by setpriv (util-linux), which was not found")
  endif()
  set(become ${SETPRIV} --reuid=65534 --regid=65534 --clear-groups --)
endif()

# The stand-ins: each says what it was asked in the log, and dpkg-query
# answers as dpkg does from the list of packages installed.
function(stand_in name body)
  file(WRITE "${SCRATCH}/${name}" "#!${SH}\n${body}\n")
  file(CHMOD "${SCRATCH}/${name}" FILE_PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
stand_in(dpkg-query [[
for package; do :; done
case " $FAKE_INSTALLED " in
*" $package "*) printf installed ;;
*" $package:config-files "*) printf config-files ;; # removed, not purged
*) echo "dpkg-query: no packages found matching $package" >&2; exit 1 ;;
esac]])
stand_in(apt-get [[echo "apt-get $*" >>"$FAKE_LOG"]])
stand_in(sudo [[echo "sudo" >>"$FAKE_LOG"; exec "$@"]])
stand_in(id [[echo "$FAKE_UID"]])
foreach(tool IN ITEMS dpkg-query id)
  file(CREATE_LINK "${SCRATCH}/${tool}" "${bin}/${tool}" SYMBOLIC)
endforeach()
file(CREATE_LINK "${ENV}" "${bin}/env" SYMBOLIC)
file(WRITE "${SCRATCH}/log" "")
file(CHMOD "${SCRATCH}/log" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE WORLD_READ WORLD_WRITE)

# Below a folder closed to other users (mktemp -d's, as in CI's packaging
# build) user nobody reaches neither the script nor the stand-ins, which no copy
# in the scratch folder mends, as it is below it too. Root is not run in
# nobody's place: a script that named apt-get by its whole path or set PATH
# would install for real. A skip, for the place and not for a missing
# package, so DECIDE_REQUIRE_ALL asks nothing of it.
if(become)
  execute_process(COMMAND ${become} ${SH} -c [[test -r "$1" && test -x "$2" && test -w "$3"]] sh
                          "${SCRIPT}" "${SCRATCH}/dpkg-query" "${SCRATCH}/log"
                  RESULT_VARIABLE unreachable)
  if(unreachable)
    file(REMOVE_RECURSE "${SCRATCH}")
    message("skipped: user nobody cannot reach ${SCRIPT} or ${SCRATCH}: a folder above them is closed to other users")
    return()
  endif()
endif()

set(everything "cmake ninja-build g++ libgtest-dev strace git")

# NAME INSTALLED UID TOOLS ARGS STATUS STDERR LOG: TOOLS is "sudo apt-get"
# or a part of it; STDERR and LOG are the whole of each.
function(row name installed uid tools arguments status stderr log)
  foreach(tool IN ITEMS sudo apt-get)
    file(REMOVE "${bin}/${tool}")
    if(tools MATCHES "(^| )${tool}( |$)")
      file(CREATE_LINK "${SCRATCH}/${tool}" "${bin}/${tool}" SYMBOLIC)
    endif()
  endforeach()
  file(WRITE "${SCRATCH}/log" "")
  separate_arguments(arguments UNIX_COMMAND "${arguments}")
  execute_process(COMMAND ${become} ${ENV} -i "PATH=${bin}" "FAKE_INSTALLED=${installed}" "FAKE_UID=${uid}"
                          "FAKE_LOG=${SCRATCH}/log" ${SH} "${SCRIPT}" ${arguments}
                  INPUT_FILE /dev/null TIMEOUT 30
                  RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(READ "${SCRATCH}/log" asked)
  if(NOT got STREQUAL status OR NOT out STREQUAL "" OR NOT err STREQUAL stderr OR NOT asked STREQUAL log)
    set_property(GLOBAL APPEND PROPERTY failures
      "${name}: ended ${got} (not ${status}), said '${out}' and '${err}', asked '${asked}'")
  endif()
endfunction()

set(install "apt-get update\napt-get install -y --no-install-recommends")
row(has_everything "${everything}" 0 "sudo apt-get" "" 0 "" "")
row(has_everything_asked_for "${everything} lld" 0 "sudo apt-get" "lld" 0 "" "")
row(lacks_strace "cmake ninja-build g++ libgtest-dev git" 0 "apt-get" "" 0
  "tools/prerequisites: installing strace\n" "${install} strace\n")
row(strace_removed_not_purged "cmake ninja-build g++ libgtest-dev strace:config-files git" 0 "apt-get" "" 0
  "tools/prerequisites: installing strace\n" "${install} strace\n")
row(lacks_one_asked_for "${everything}" 0 "apt-get" "lld mold" 0
  "tools/prerequisites: installing lld mold\n" "${install} lld mold\n")
row(lacks_all "" 0 "apt-get" "" 0
  "tools/prerequisites: installing ${everything}\n" "${install} ${everything}\n")
row(a_user_with_sudo "cmake ninja-build g++ libgtest-dev git" 1000 "sudo apt-get" "" 0
  "tools/prerequisites: installing strace\n" "sudo\napt-get update\nsudo\napt-get install -y --no-install-recommends strace\n")
row(a_user_without_sudo "cmake ninja-build g++ libgtest-dev git" 1000 "apt-get" "" 1
  "tools/prerequisites: to install strace, run this as root or install sudo\n" "")
row(no_apt_get "cmake ninja-build g++ libgtest-dev git" 0 "sudo" "" 1
  "tools/prerequisites: no apt-get here: install strace (as this system names them) by hand\n" "")

get_property(failures GLOBAL PROPERTY failures)
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
