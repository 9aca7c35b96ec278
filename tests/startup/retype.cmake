# Copies PROGRAM, a program on the linux runtime with relative relocations
# (DT_RELA), to OUTPUT with its first relocation made type TYPE (below
# 65536), as a binary changed after its build might be. So the start-up
# meets a relocation that it cannot apply, whichever linker made the program
# (none makes one on its own in a static PIE).
#
#   cmake -DREADELF=readelf -DPROGRAM=path -DOUTPUT=path -DTYPE=1 -P retype.cmake

execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${READELF} --wide --section-headers ${PROGRAM}
                OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
# "[Nr] Name Type Address Off ...": the file offset of .rela.dyn.
if(NOT sections MATCHES "\\.rela\\.dyn[ ]+RELA[ ]+[0-9a-f]+[ ]+([0-9a-f]+)")
  message(FATAL_ERROR "${PROGRAM} has no .rela.dyn")
endif()
math(EXPR type_offset "0x${CMAKE_MATCH_1} + 8") # past r_offset, to r_info's type
file(COPY_FILE ${PROGRAM} ${OUTPUT})
# The type, 32 bits little-endian, as the three architectures store it;
# CMake's strings cannot hold its zero bytes, printf's output can.
math(EXPR low "${TYPE} % 256")
math(EXPR high "${TYPE} / 256 % 256")
foreach(byte low high)
  set(octal "")
  foreach(digit RANGE 2)
    math(EXPR value "${${byte}} % 8")
    math(EXPR ${byte} "${${byte}} / 8")
    string(PREPEND octal ${value})
  endforeach()
  set(${byte} "\\${octal}")
endforeach()
execute_process(COMMAND printf "${low}${high}\\000\\000" OUTPUT_FILE ${OUTPUT}.type
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND dd if=${OUTPUT}.type of=${OUTPUT} bs=1 seek=${type_offset} conv=notrunc
                status=none COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUTPUT}.type)
