# A text as a list of its lines. A list is split at ";", and not inside an
# unbalanced "[" or "]", all of which a line may hold: each is held as a
# control byte, which no text read here has, until decide_unhold gives it
# back, once the line stands alone or is shown.
string(ASCII 28 decide_open)
string(ASCII 29 decide_close)
string(ASCII 31 decide_semi)

function(decide_hold variable)
  string(REPLACE ";" "${decide_semi}" text "${${variable}}")
  string(REPLACE "[" "${decide_open}" text "${text}")
  string(REPLACE "]" "${decide_close}" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(decide_unhold variable)
  string(REPLACE "${decide_semi}" ";" text "${${variable}}")
  string(REPLACE "${decide_open}" "[" text "${text}")
  string(REPLACE "${decide_close}" "]" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# VARIABLE's text, held, as a list split at each line break, or at SEPARATOR.
function(decide_lines variable)
  set(separator "\n")
  if(ARGC GREATER 1)
    set(separator "${ARGV1}")
  endif()
  decide_hold(${variable})
  string(REPLACE "${separator}" ";" text "${${variable}}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
