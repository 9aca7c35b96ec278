# Whether a cross build finds that binfmt_misc runs its programs, a row each:
# a made-up binfmt_misc folder (its status and one entry) and a program's
# first bytes, against what decide_binfmt_runs must say.
#
#   cmake -DWORK=folder -P binfmt.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/host-runs-target.cmake)

# The bytes of a hex string; 01 to 7f only, which file(WRITE) writes as they are.
function(bytes variable hex)
  set(text "")
  string(LENGTH "${hex}" length)
  math(EXPR last "${length} - 2")
  foreach(at RANGE 0 ${last} 2)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR byte "0x${byte}")
    string(ASCII ${byte} char)
    string(APPEND text "${char}")
  endforeach()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

set(interpreter ${CMAKE_COMMAND})
set(failures "")
function(row name status entry program expected)
  set(folder "${WORK}/${name}")
  file(REMOVE_RECURSE "${folder}")
  file(WRITE "${folder}/status" "${status}\n")
  file(WRITE "${folder}/register" "")
  if(entry)
    file(WRITE "${folder}/qemu-test" "${entry}")
  endif()
  bytes(program_bytes ${program})
  file(WRITE "${folder}.program" "${program_bytes}")
  decide_binfmt_runs("${folder}.program" "${folder}" runs)
  if(NOT runs STREQUAL expected)
    set(failures "${failures}\n  ${name}: ${runs}, expected ${expected}" PARENT_SCOPE)
  endif()
endfunction()

set(on_enabled "enabled\ninterpreter ${interpreter}\nflags: P\noffset 0\n")
# name                        status    entry                                              program       runs
row(matching_entry            enabled   "${on_enabled}magic 7f454c46\nmask ffffffff\n"     7f454c460201  ON)
row(entry_without_mask        enabled   "${on_enabled}magic 7f454c46\n"                    7f454c460201  ON)
row(other_machine             enabled   "${on_enabled}magic 7f454c46\nmask ffffffff\n"     7f454c450201  OFF)
row(difference_under_mask     enabled   "${on_enabled}magic 7f454c40\nmask fffffff0\n"     7f454c460201  ON)
row(difference_beside_mask    enabled   "${on_enabled}magic 7f454c46\nmask fffffff0\n"     7f454c360201  OFF)
row(last_byte_differs         enabled   "${on_enabled}magic 7f454c460202\n"                7f454c460201  OFF)
row(program_shorter_than_magic enabled  "${on_enabled}magic 7f454c46020100\n"              7f454c460201  OFF)
row(entry_disabled            enabled   "disabled\ninterpreter ${interpreter}\nflags: P\noffset 0\nmagic 7f454c46\n" 7f454c46 OFF)
row(binfmt_misc_disabled      disabled  "${on_enabled}magic 7f454c46\n"                    7f454c460201  OFF)
row(no_entry                  enabled   ""                                                 7f454c460201  OFF)
row(magic_at_an_offset        enabled   "enabled\ninterpreter ${interpreter}\nflags: \noffset 2\nmagic 4c46\n" 7f454c460201 ON)
row(interpreter_gone          enabled   "enabled\ninterpreter ${WORK}/gone\nflags: P\noffset 0\nmagic 7f454c46\n" 7f454c46 OFF)
row(interpreter_opened_at_registration enabled "enabled\ninterpreter ${WORK}/gone\nflags: PF\noffset 0\nmagic 7f454c46\n" 7f454c46 ON)
row(extension_entry           enabled   "enabled\ninterpreter ${interpreter}\nflags: \nextension .exe\n" 7f454c46 OFF)

if(failures)
  message(FATAL_ERROR "decide_binfmt_runs:${failures}")
endif()
