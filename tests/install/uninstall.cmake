# Installs the build and uninstalls it again, by its install script and the
# uninstall target's script, at each of the paths of the table below, each
# in a folder of its own. Whatever else is there must stay: a file beside
# the install, and one that is put among the installed files once they are
# in place. The install has a record of its own, and runs a copy of the
# build's install script that writes CMake's manifest in the scratch folder
# (script_copy.cmake): nothing of the build's changes.
#
#   cmake -DBUILD=folder -DUNINSTALL=cmake/uninstall.cmake -DPROGRAM=bin/decide
#         -DSCRATCH=folder [-DSTRACE=strace] -P uninstall.cmake
#
# PROGRAM: where the install puts the program, under the prefix.

cmake_policy(VERSION 3.25) # a script run by -P has no policies of its own

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
include("${CMAKE_CURRENT_LIST_DIR}/script_copy.cmake")
set(script "${SCRATCH}/build")
decide_copy_install_script("${BUILD}" "${script}")
set(manifest "${script}/install_manifest.txt")

# The install's script in FOLDER, as `cmake --install` runs it there, with
# DESTDIR in its environment ("" for none), of COMPONENT if given; sets
# status, out and err. No path goes through a list, which would join two
# where a '[' is open.
function(install_at folder prefix destdir record)
  set(ENV{DESTDIR} "${destdir}")
  set(component "")
  if(ARGC GREATER 4) # not ARGV4 alone, which the caller's may stand for
    set(component "-DCMAKE_INSTALL_COMPONENT=${ARGV4}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} "-DCMAKE_INSTALL_PREFIX=${prefix}" ${component}
                          "-DDECIDE_INSTALL_RECORD=${record}" -P "${script}/cmake_install.cmake"
                  WORKING_DIRECTORY "${folder}" TIMEOUT 60 # not to hang, if it loops
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  unset(ENV{DESTDIR})
  foreach(name status out err)
    set(${name} "${${name}}" PARENT_SCOPE)
  endforeach()
endfunction()

# The uninstall target's script, in the build folder as the target runs it,
# through strace if STRACED names a file whose removal is to fail; sets out,
# err, and done: whether it says it removed the install.
function(uninstall destdir record)
  set(strace "")
  if(DEFINED STRACED)
    set(strace ${STRACE} -f -qq -o /dev/null -P "${STRACED}" -e inject=unlink,unlinkat:error=EACCES)
  endif()
  set(ENV{DESTDIR} "${destdir}")
  file(REMOVE "${SCRATCH}/done")
  execute_process(COMMAND ${strace} ${CMAKE_COMMAND} "-DRECORD=${record}" "-DDONE=${SCRATCH}/done"
                          -P "${UNINSTALL}"
                  WORKING_DIRECTORY "${BUILD}" TIMEOUT 60 OUTPUT_VARIABLE out ERROR_VARIABLE err)
  unset(ENV{DESTDIR})
  set(done FALSE)
  if(EXISTS "${SCRATCH}/done")
    set(done TRUE)
  endif()
  foreach(name out err done)
    set(${name} "${${name}}" PARENT_SCOPE)
  endforeach()
endfunction()

# PATH as the install resolves it, from FOLDER.
function(absolute variable path folder)
  if(NOT path STREQUAL "" AND NOT IS_ABSOLUTE "${path}")
    set(path "${folder}/${path}")
  endif()
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()

# Removes the further arguments, which must be there, and then each folder
# from FOLDER up to ROOT by rmdir, which each must let: nothing else was left.
# Sets failure if not.
function(expect_only root folder)
  math(EXPR last "${ARGC} - 1")
  foreach(index RANGE 2 ${last})
    set(path "${ARGV${index}}")
    if(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
      set(failure "${path} is gone" PARENT_SCOPE)
      return()
    endif()
    file(REMOVE "${path}")
  endforeach()
  set(reached FALSE)
  while(NOT reached)
    execute_process(COMMAND rmdir -- "${folder}" RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      file(GLOB_RECURSE left LIST_DIRECTORIES TRUE "${root}/*") # to show, not to decide
      set(failure "left behind in ${folder}: ${left}" PARENT_SCOPE)
      return()
    endif()
    if(folder STREQUAL root)
      set(reached TRUE)
    endif()
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endfunction()

# One case: NAME, the prefix, and:
#   DESTDIR d            the install's DESTDIR
#   UNINSTALL_DESTDIR d  the uninstall's, if not the same; NONE for none
#   FOREIGN kind         what is put beside the installed program: a FILE
#                        (other-tool, as by default), a HIDDEN one, a
#                        dangling SYMLINK, or NONE
#   EXISTING             the program's folder is there, empty, before the
#                        install, so the uninstall must leave it
#   TWICE                installs twice at the same place
#   COMPONENT name       then installs that component again at the same place
#   ELSEWHERE prefix     then installs at that prefix with the same record,
#                        which must be refused, making nothing there
#   SIBLING prefix       first installs there too, with another record
#   ALTER how            before the uninstall, removes the program (GONE),
#                        puts a folder in its place (FOLDER) or makes its
#                        removal fail (DENIED, by strace)
#   REFUSED regex        what the uninstall's one line says after
#                        "decide uninstall: ", refusing; then the uninstall
#                        as it should be must remove it all
#   INSTALL_REFUSED regex  what the install's error says, making nothing
# In a path ROOT is the case's folder, where the install runs: a path
# without it is relative to that folder. The uninstall runs in another.
function(install_case name prefix)
  cmake_parse_arguments(PARSE_ARGV 2 arg "TWICE;EXISTING" "DESTDIR;UNINSTALL_DESTDIR;FOREIGN;SIBLING;ALTER;REFUSED;INSTALL_REFUSED;COMPONENT;ELSEWHERE" "")
  set(root "${SCRATCH}/${name}")
  file(MAKE_DIRECTORY "${root}")
  set(beside "${root}/beside")
  file(WRITE "${beside}" "not the install's\n")
  set(record "${root}/record.cmake")
  if(NOT DEFINED arg_UNINSTALL_DESTDIR)
    set(arg_UNINSTALL_DESTDIR "${arg_DESTDIR}")
  elseif(arg_UNINSTALL_DESTDIR STREQUAL "NONE")
    set(arg_UNINSTALL_DESTDIR "")
  endif()
  foreach(path prefix arg_DESTDIR arg_UNINSTALL_DESTDIR arg_SIBLING arg_ELSEWHERE)
    string(REPLACE "ROOT" "${root}" ${path} "${${path}}")
  endforeach()
  if(arg_ALTER STREQUAL "DENIED" AND NOT STRACE)
    if(DEFINED ENV{DECIDE_REQUIRE_ALL})
      set_property(GLOBAL APPEND PROPERTY failures "${name}: not run, as there is no strace, and DECIDE_REQUIRE_ALL asks for every case")
    else()
      message(STATUS "${name}: not run, as there is no strace")
    endif()
    return()
  endif()

  if(arg_SIBLING)
    install_at("${root}" "${arg_SIBLING}" "" "${root}/sibling.cmake")
    if(status)
      set_property(GLOBAL APPEND PROPERTY failures "${name}: the sibling's install failed (${status}): ${err}")
      return()
    endif()
  endif()
  absolute(destdir "${arg_DESTDIR}" "${root}")
  absolute(full_prefix "${prefix}" "${root}")
  set(program "${destdir}${full_prefix}/${PROGRAM}")
  get_filename_component(folder "${program}" DIRECTORY)
  if(arg_EXISTING)
    file(MAKE_DIRECTORY "${folder}")
  endif()
  install_at("${root}" "${prefix}" "${arg_DESTDIR}" "${record}")
  if(arg_INSTALL_REFUSED)
    string(REPLACE " " "[ \n]+" refused "${arg_INSTALL_REFUSED}") # CMake wraps its errors
    if(NOT status OR NOT err MATCHES "${refused}" OR EXISTS "${record}")
      set_property(GLOBAL APPEND PROPERTY failures
        "${name}: the install did not refuse with '${arg_INSTALL_REFUSED}', but said: ${out}${err}")
      return()
    endif()
    expect_only("${root}" "${root}" "${beside}")
  else()
    if(status)
      set_property(GLOBAL APPEND PROPERTY failures "${name}: the install failed (${status}): ${err}")
      return()
    endif()
    # As UTF-8: otherwise file(STRINGS) ends a line at a byte above 127.
    file(STRINGS "${manifest}" installed ENCODING UTF-8) # for REFUSED, whose paths have no newline
    if(arg_TWICE)
      install_at("${root}" "${prefix}" "${arg_DESTDIR}" "${record}")
    endif()
    if(arg_COMPONENT)
      install_at("${root}" "${prefix}" "${arg_DESTDIR}" "${record}" ${arg_COMPONENT})
      if(status)
        set_property(GLOBAL APPEND PROPERTY failures "${name}: the install of ${arg_COMPONENT} failed (${status}): ${err}")
        return()
      endif()
    endif()
    if(arg_ELSEWHERE)
      install_at("${root}" "${arg_ELSEWHERE}" "${arg_DESTDIR}" "${record}")
      string(REPLACE " " "[ \n]+" refused "cannot install to [^\n]*: [^\n]* holds the install to [^\n]*, which is not undone")
      if(NOT status OR NOT err MATCHES "${refused}" OR EXISTS "${arg_ELSEWHERE}")
        set_property(GLOBAL APPEND PROPERTY failures
          "${name}: the install elsewhere was not refused before it made anything, but said: ${out}${err}")
        return()
      endif()
    endif()
    if(NOT EXISTS "${program}")
      set_property(GLOBAL APPEND PROPERTY failures "${name}: ${program} was not installed")
      return()
    endif()
    set(foreign "")
    if(arg_FOREIGN STREQUAL "HIDDEN")
      set(foreign "${folder}/.other-tool")
    elseif(NOT arg_FOREIGN STREQUAL "NONE")
      set(foreign "${folder}/other-tool")
    endif()
    if(arg_FOREIGN STREQUAL "SYMLINK")
      file(CREATE_LINK "${root}/nowhere" "${foreign}" SYMBOLIC)
    elseif(foreign)
      file(WRITE "${foreign}" "not the install's\n")
    endif()

    if(arg_ALTER STREQUAL "GONE")
      file(REMOVE "${program}")
    elseif(arg_ALTER STREQUAL "FOLDER")
      file(REMOVE "${program}")
      file(MAKE_DIRECTORY "${program}")
    elseif(arg_ALTER STREQUAL "DENIED")
      set(STRACED "${program}")
    endif()
    uninstall("${arg_UNINSTALL_DESTDIR}" "${record}")
    unset(STRACED)
    if(arg_REFUSED)
      if(done OR NOT err MATCHES "^decide uninstall: ${arg_REFUSED}\n$" OR NOT EXISTS "${record}")
        set_property(GLOBAL APPEND PROPERTY failures
          "${name}: the uninstall did not refuse in one line with '${arg_REFUSED}' and keep the record, but said: ${out}${err}")
        return()
      endif()
      # A file that was removed could be one that the uninstall was denied.
      if(NOT arg_ALTER STREQUAL "DENIED")
        foreach(file IN LISTS installed)
          string(REPLACE "/./" "/" file "${file}") # as a destination of "." leaves it
          if((NOT EXISTS "${destdir}${file}" OR IS_DIRECTORY "${destdir}${file}")
             AND NOT (arg_ALTER MATCHES "^(GONE|FOLDER)$" AND "${destdir}${file}" STREQUAL program))
            set_property(GLOBAL APPEND PROPERTY failures "${name}: the refused uninstall removed ${destdir}${file}")
            return()
          endif()
        endforeach()
      endif()
      if(arg_ALTER STREQUAL "FOLDER")
        file(REMOVE_RECURSE "${program}")
      endif()
      if(arg_ALTER MATCHES "^(GONE|FOLDER)$")
        install_at("${root}" "${prefix}" "${arg_DESTDIR}" "${record}")
      endif()
      uninstall("${arg_DESTDIR}" "${record}")
    endif()
    if(NOT done OR EXISTS "${program}" OR EXISTS "${record}")
      set_property(GLOBAL APPEND PROPERTY failures
        "${name}: the uninstall did not remove the program and its record: ${out}${err}")
      return()
    elseif(NOT IS_DIRECTORY "${folder}")
      set_property(GLOBAL APPEND PROPERTY failures
        "${name}: the uninstall removed ${folder}, which the install did not make or is not empty")
      return()
    endif()

    # Again, with another program where the install's was: nothing to undo,
    # which is no failure, and removes nothing.
    file(WRITE "${program}" "not the install's\n")
    uninstall("${arg_DESTDIR}" "${record}")
    if(NOT done OR NOT err MATCHES "^decide uninstall: nothing to uninstall: [^\n]*\n$" OR NOT EXISTS "${program}")
      set_property(GLOBAL APPEND PROPERTY failures
        "${name}: a second uninstall did not succeed in one line, but said: ${out}${err}")
      return()
    endif()

    if(arg_SIBLING)
      set(sibling "${arg_SIBLING}/${PROGRAM}")
      if(NOT EXISTS "${sibling}")
        set_property(GLOBAL APPEND PROPERTY failures "${name}: the uninstall removed ${sibling}")
        return()
      endif()
      uninstall("" "${root}/sibling.cmake")
      if(NOT done OR EXISTS "${sibling}")
        set_property(GLOBAL APPEND PROPERTY failures "${name}: the sibling's uninstall failed: ${err}")
        return()
      endif()
    endif()
    expect_only("${root}" "${folder}" "${beside}" ${foreign} "${program}")
  endif()
  if(failure)
    set_property(GLOBAL APPEND PROPERTY failures "${name}: ${failure}")
  endif()
endfunction()

install_case(space "ROOT/opt x")
install_case(brackets "ROOT/opt [x]")
install_case(an_open_bracket "ROOT/opt [x")
install_case(star "ROOT/opt*")
install_case(question_mark "ROOT/opt?")
install_case(quotes "ROOT/opt 'x' \"y\"")
install_case(newline "ROOT/opt\nx")
install_case(non_ascii "ROOT/öpt-ü")
install_case(relative_prefix "opt [x]")
install_case(root_prefix "/" DESTDIR "ROOT/stage")
install_case(destdir "/usr/local" DESTDIR "ROOT/stage [x] 'y' \"z\"")
install_case(relative_destdir "/usr/local" DESTDIR "stage")
install_case(relative_destdir_and_prefix "opt" DESTDIR "stage")
install_case(hidden_file "ROOT/opt" FOREIGN HIDDEN)
install_case(dangling_symlink "ROOT/opt" FOREIGN SYMLINK)
install_case(installed_twice "ROOT/opt" TWICE)
install_case(one_component_again "ROOT/opt" COMPONENT program)
install_case(elsewhere_before_the_uninstall "ROOT/opt" ELSEWHERE "ROOT/opt-b")
install_case(destdir_with_a_slash_at_uninstall "/usr/local" DESTDIR "ROOT/stage" UNINSTALL_DESTDIR "ROOT/stage/")
install_case(relative_destdir_with_a_slash_at_uninstall "/usr/local" DESTDIR "stage" UNINSTALL_DESTDIR "stage/")
install_case(empty_folder_there_before "ROOT/opt" EXISTING FOREIGN NONE)
install_case(sibling_prefixes "ROOT/opt" SIBLING "ROOT/opt-b")
install_case(wrong_destdir "/usr/local" DESTDIR "ROOT/stage" UNINSTALL_DESTDIR "ROOT/other"
  REFUSED "the install was under DESTDIR=[^\n]*/stage, this uninstall is under DESTDIR=[^\n]*/other: nothing removed")
install_case(sibling_destdir "/usr/local" DESTDIR "ROOT/stage" UNINSTALL_DESTDIR "ROOT/stage-b"
  REFUSED "the install was under DESTDIR=[^\n]*/stage, this uninstall is under DESTDIR=[^\n]*/stage-b: nothing removed")
install_case(no_destdir_at_uninstall "/usr/local" DESTDIR "ROOT/stage" UNINSTALL_DESTDIR NONE
  REFUSED "the install was under DESTDIR=[^\n]*/stage, this uninstall is without a DESTDIR: nothing removed")
install_case(destdir_only_at_uninstall "ROOT/opt" UNINSTALL_DESTDIR "ROOT/stage"
  REFUSED "the install was without a DESTDIR, this uninstall is under DESTDIR=[^\n]*/stage: nothing removed")
install_case(another_relative_destdir "/usr/local" DESTDIR "stage" UNINSTALL_DESTDIR "stage-b"
  REFUSED "the install was under DESTDIR=[^\n]*/stage, this uninstall is under DESTDIR=stage-b: nothing removed")
install_case(program_gone "ROOT/opt" ALTER GONE
  REFUSED "[^\n]*/opt/[^\n]* is not there \\(of the install's [0-9]+ files, 1 missing\\): nothing removed")
install_case(program_now_a_folder "ROOT/opt" ALTER FOLDER
  REFUSED "[^\n]*/opt/[^\n]* is a folder now \\(of the install's [0-9]+ files, 1 missing\\): nothing removed")
install_case(removal_denied "ROOT/opt" ALTER DENIED
  REFUSED "could not remove [^\n]*/opt/[^\n]* \\(of the install's [0-9]+ files, 1 left\\): the record keeps them")
install_case(semicolon "ROOT/opt;x" INSTALL_REFUSED "CMake cannot record a path with a ';'")
install_case(backslash "ROOT/opt\\x" INSTALL_REFUSED "CMake takes its '\\\\' for a '/'")
install_case(backslash_in_destdir "/usr/local" DESTDIR "ROOT/stage\\x" INSTALL_REFUSED "CMake takes its '\\\\' for a '/'")

get_property(failures GLOBAL PROPERTY failures)
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
