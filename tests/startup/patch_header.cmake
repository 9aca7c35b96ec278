# Copies PROGRAM to OUTPUT with its first program header of type TYPE (as
# readelf names it) changed, as a binary edited after its build might be:
# given FLAGS, its p_flags made FLAGS; given EMPTY, the segment moved to its
# end, with nothing in it. Little-endian ELF64, as the linux runtime's
# architectures are.
#
#   cmake -DREADELF=readelf -DPROGRAM=path -DOUTPUT=path -DTYPE=GNU_STACK
#         (-DFLAGS=5 | -DEMPTY=ON) -P patch_header.cmake

execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${READELF} --wide --file-header
                        --program-headers ${PROGRAM}
                OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
if(NOT elf MATCHES "Start of program headers: +([0-9]+) ")
  message(FATAL_ERROR "${PROGRAM} has no program headers")
endif()
set(table ${CMAKE_MATCH_1})
string(REGEX MATCHALL "\n  [A-Za-z_]+ +0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+"
       headers "${elf}")
set(index 0)
set(found "")
foreach(header IN LISTS headers)
  if(header MATCHES "^\n  ${TYPE} +0x[0-9a-f]+ 0x([0-9a-f]+) 0x[0-9a-f]+ 0x[0-9a-f]+ 0x([0-9a-f]+)$")
    set(found ${index})
    set(address ${CMAKE_MATCH_1})
    set(size ${CMAKE_MATCH_2})
    break()
  endif()
  math(EXPR index "${index} + 1")
endforeach()
if(found STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} has no ${TYPE} header")
endif()
math(EXPR header "${table} + ${found} * 56") # sizeof(Elf64_Phdr)

# VALUE in COUNT bytes, little-endian, as printf's octal escapes: CMake's
# strings cannot hold a zero byte, printf's output can.
function(escaped variable value count)
  set(text "")
  foreach(byte RANGE 1 ${count})
    math(EXPR low "${value} & 255")
    math(EXPR value "${value} >> 8")
    set(octal "")
    foreach(digit RANGE 2)
      math(EXPR digit "${low} % 8")
      math(EXPR low "${low} / 8")
      string(PREPEND octal ${digit})
    endforeach()
    string(APPEND text "\\${octal}")
  endforeach()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
function(write offset bytes)
  execute_process(COMMAND printf "${bytes}" OUTPUT_FILE ${OUTPUT}.bytes COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dd if=${OUTPUT}.bytes of=${OUTPUT} bs=1 seek=${offset} conv=notrunc
                  status=none COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${OUTPUT}.bytes)
endfunction()

file(COPY_FILE ${PROGRAM} ${OUTPUT})
if(DEFINED FLAGS)
  escaped(bytes ${FLAGS} 4)
  math(EXPR at "${header} + 4") # p_flags
  write(${at} "${bytes}")
endif()
if(EMPTY)
  math(EXPR end "0x${address} + 0x${size}")
  escaped(end ${end} 8)
  escaped(zero 0 8)
  foreach(field 16 24) # p_vaddr, p_paddr
    math(EXPR at "${header} + ${field}")
    write(${at} "${end}")
  endforeach()
  foreach(field 32 40) # p_filesz, p_memsz
    math(EXPR at "${header} + ${field}")
    write(${at} "${zero}")
  endforeach()
endif()
