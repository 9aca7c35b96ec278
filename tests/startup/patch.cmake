# Copies PROGRAM, a program on the linux runtime, to OUTPUT with one field
# changed, as a binary edited after its build might be, for the start-up to
# turn away. EDIT is one of
#
#   header;MATCH;FIELD;OP;VALUE   the first program header whose line in
#                                 readelf's listing matches MATCH
#                                 (FIELD: type, flags, memsz)
#   dynamic;TAG;FIELD;OP;VALUE    the first dynamic entry of TAG, as readelf
#                                 names it: (RELASZ) and so on, or every
#                                 DT_NULL of the section for NULL
#                                 (FIELD: tag, value)
#   relr;FIRST;value;OP;VALUE     the first word of .relr.dyn
#   rela;FIRST;offset;OP;VALUE    the place of the first entry of .rela.dyn
#
# where OP is = (set), + (add) or | (or in). The three architectures store
# their fields little-endian.
#
#   cmake -DREADELF=readelf -DPROGRAM=path -DOUTPUT=path "-DEDIT=..." -P patch.cmake

cmake_minimum_required(VERSION 3.25) # for if()'s quoted words
set(ENV{LC_ALL} C) # readelf's words, untranslated
list(GET EDIT 0 kind)
list(GET EDIT 1 where)
list(GET EDIT 2 field)
list(GET EDIT 3 op)
list(GET EDIT 4 operand)
execute_process(COMMAND ${READELF} --wide --file-header --program-headers --dynamic
                        --section-headers ${PROGRAM}
                OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE ${PROGRAM} ${OUTPUT}.part)

# The little-endian number of size bytes at offset.
function(read_field variable offset size)
  file(READ ${OUTPUT}.part bytes OFFSET ${offset} LIMIT ${size} HEX)
  string(LENGTH "${bytes}" length)
  set(number "")
  while(length GREATER 0)
    math(EXPR length "${length} - 2")
    string(SUBSTRING "${bytes}" ${length} 2 byte)
    string(APPEND number "${byte}")
  endwhile()
  math(EXPR number "0x${number}")
  set(${variable} ${number} PARENT_SCOPE)
endfunction()

# Writes number as size bytes, little-endian, at offset: through printf,
# since CMake's strings cannot hold zero bytes.
function(write_field offset size number)
  set(escapes "")
  foreach(i RANGE 1 ${size})
    math(EXPR byte "(${number} >> (8 * (${i} - 1))) & 255")
    math(EXPR high "${byte} / 64")
    math(EXPR middle "(${byte} / 8) % 8")
    math(EXPR low "${byte} % 8")
    string(APPEND escapes "\\${high}${middle}${low}")
  endforeach()
  execute_process(COMMAND printf "${escapes}" OUTPUT_FILE ${OUTPUT}.bytes COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dd if=${OUTPUT}.bytes of=${OUTPUT}.part bs=1 seek=${offset} conv=notrunc
                  status=none COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${OUTPUT}.bytes)
endfunction()

function(edit_field offset size)
  read_field(old ${offset} ${size})
  if(op STREQUAL "=")
    set(new ${operand})
  elseif(op STREQUAL "+")
    math(EXPR new "${old} + ${operand}")
  elseif(op STREQUAL "|")
    math(EXPR new "${old} | ${operand}")
  else()
    message(FATAL_ERROR "patch.cmake: no operation ${op}")
  endif()
  write_field(${offset} ${size} ${new})
endfunction()

# The program headers' lines, in their order in the file.
string(REGEX MATCH "Start of program headers: +([0-9]+)" ignored "${elf}")
set(headers_at ${CMAKE_MATCH_1})
string(REGEX MATCH "Size of program headers: +([0-9]+)" ignored "${elf}")
set(header_size ${CMAKE_MATCH_1})
string(REGEX MATCHALL "\n  [A-Z][A-Za-z0-9_+]* +0x[0-9a-f]+ 0x[^\n]*" header_lines "${elf}")

if(kind STREQUAL "header")
  set(index 0)
  set(found -1)
  foreach(line IN LISTS header_lines)
    if(found EQUAL -1 AND line MATCHES "${where}")
      set(found ${index})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  if(found EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} has no program header that matches ${where}")
  endif()
  math(EXPR at "${headers_at} + ${found} * ${header_size}")
  if(field STREQUAL "type")
    edit_field(${at} 4)
  elseif(field STREQUAL "flags")
    math(EXPR at "${at} + 4")
    edit_field(${at} 4)
  elseif(field STREQUAL "memsz")
    math(EXPR at "${at} + 40")
    edit_field(${at} 8)
  else()
    message(FATAL_ERROR "patch.cmake: no header field ${field}")
  endif()
elseif(kind STREQUAL "dynamic")
  if(NOT elf MATCHES "Dynamic section at offset (0x[0-9a-f]+)")
    message(FATAL_ERROR "${PROGRAM} has no dynamic section")
  endif()
  math(EXPR dynamic_at "${CMAKE_MATCH_1}")
  # Its entries as PT_DYNAMIC holds them: readelf lists them to the first DT_NULL.
  string(REGEX MATCH "\n  DYNAMIC +0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ (0x[0-9a-f]+)" ignored
         "${elf}")
  math(EXPR entries "${CMAKE_MATCH_1} / 16")
  string(REGEX MATCHALL "\n 0x[0-9a-f]+ \\([A-Za-z0-9_: ]+\\)" tag_lines "${elf}")
  set(targets "")
  set(index 0)
  foreach(line IN LISTS tag_lines)
    list(LENGTH targets found)
    if(line MATCHES "\\(${where}\\)" AND found EQUAL 0)
      list(APPEND targets ${index})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  if(where STREQUAL "NULL")
    # Every entry from the first DT_NULL to the end of the section.
    list(GET targets 0 first)
    math(EXPR last "${entries} - 1")
    set(targets "")
    foreach(index RANGE ${first} ${last})
      math(EXPR at "${dynamic_at} + ${index} * 16")
      read_field(tag ${at} 8)
      if(tag EQUAL 0)
        list(APPEND targets ${index})
      endif()
    endforeach()
  endif()
  list(LENGTH targets found)
  if(found EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} has no dynamic entry (${where})")
  endif()
  foreach(index IN LISTS targets)
    math(EXPR at "${dynamic_at} + ${index} * 16")
    if(field STREQUAL "value")
      math(EXPR at "${at} + 8")
    elseif(NOT field STREQUAL "tag")
      message(FATAL_ERROR "patch.cmake: no dynamic field ${field}")
    endif()
    edit_field(${at} 8)
  endforeach()
elseif(kind STREQUAL "relr")
  # "[Nr] Name Type Address Off ...": the file offset of .relr.dyn.
  if(NOT elf MATCHES "\\.relr\\.dyn[ ]+RELR[ ]+[0-9a-f]+[ ]+([0-9a-f]+)")
    message(FATAL_ERROR "${PROGRAM} has no .relr.dyn")
  endif()
  math(EXPR at "0x${CMAKE_MATCH_1}")
  edit_field(${at} 8)
elseif(kind STREQUAL "rela")
  if(NOT elf MATCHES "\\.rela\\.dyn[ ]+RELA[ ]+[0-9a-f]+[ ]+([0-9a-f]+)")
    message(FATAL_ERROR "${PROGRAM} has no .rela.dyn")
  endif()
  math(EXPR at "0x${CMAKE_MATCH_1}") # r_offset, the entry's first field
  edit_field(${at} 8)
else()
  message(FATAL_ERROR "patch.cmake: no kind of edit ${kind}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
