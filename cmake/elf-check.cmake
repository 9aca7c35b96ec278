# Checks that PROGRAM, built on the linux runtime, is what that runtime's
# start-up can run: a static PIE (ELF type DYN, so it is loaded at a random
# address) with no interpreter and no shared library, no relocation but the
# relative one that the start-up applies, no dynamic tag that it would leave
# unread but those known to be harmless, no constructor or destructor that it
# would have to run, no thread-local storage, RELRO that ends on a page
# boundary and holds the GOT, with immediate binding, no memory both writable
# and executable, a stack that is not executable, and the control-flow
# protection that its objects were compiled for. Relocation types and dynamic
# tags are read by their numbers, so that what readelf cannot name is
# refused as well. Every program on the linux runtime is checked so as it is
# linked; a program that fails is removed, so that the build fails until it
# is fixed, rather than once.
#
#   cmake -DREADELF=readelf -DPROGRAM=path -DRELATIVE=8
#         -DPAGE_SIZE=4096 [-DMARKS=IBT,SHSTK] [-DFEATURES=IBT,SHSTK] [-DPACKED=ON]
#         [-DKEEP=ON] -P elf-check.cmake
#
# RELATIVE: the type number of the architecture's relative relocation
# (R_X86_64_RELATIVE is 8), the one kind that the start-up applies, packed
# (DT_RELR) or not. PAGE_SIZE: the largest page size
# the program may run with, on a multiple of which RELRO must end, so that
# the start-up can make all of it read-only. MARKS: the architecture's
# control-flow marks (IBT and SHSTK on x86-64, BTI and PAC on aarch64).
# FEATURES: those of them that the objects were compiled for, each of which
# the binary must carry, and no other. PACKED: the relocations must be
# packed, as the linker was asked to. KEEP: leave a program that fails, for a
# test that expects the failure.

cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/lines.cmake")

# readelf in the C locale: its words are what is read here, and in another
# language they are translated (Debian ships 22), "Type:" and the tags' names
# among them. Set here rather than through cmake -E env, which would start a
# process more for each read.
set(ENV{LC_ALL} C)
function(read_elf variable)
  execute_process(COMMAND ${READELF} --wide ${ARGN} ${PROGRAM}
                  OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
read_elf(elf --file-header --section-headers --notes)
read_elf(segments --program-headers)
read_elf(dynamic --dynamic)
read_elf(relocations --relocs)


set(failures "")
function(fail description)
  set(failures "${failures}${PROGRAM}: ${description}\n" PARENT_SCOPE)
endfunction()
function(expect description regex)
  if(NOT elf MATCHES "${regex}")
    set(failures "${failures}${PROGRAM}: ${description}\n" PARENT_SCOPE)
  endif()
endfunction()
function(forbid description regex)
  if(elf MATCHES "${regex}")
    set(failures "${failures}${PROGRAM}: ${description} (found '${CMAKE_MATCH_0}')\n" PARENT_SCOPE)
  endif()
endfunction()

expect("is not position-independent (ELF type DYN)" "\n  Type:[ ]+DYN ")

# The segments, by their flags: R, W and E in that order, or a space.
decide_lines(segments)
set(relro "")
set(stack "")
foreach(line IN LISTS segments)
  decide_unhold(line)
  if(NOT line MATCHES "^  [^ ]+ +0x")
    continue()
  elseif(NOT line MATCHES "^  ([^ ]+) +0x[0-9a-f]+ 0x([0-9a-f]+) 0x[0-9a-f]+ 0x[0-9a-f]+ 0x([0-9a-f]+) ([R ][W ][E ]) (0x[0-9a-f]+|0)$")
    fail("has a program header that cannot be read: '${line}'")
    continue()
  endif()
  set(type ${CMAKE_MATCH_1})
  set(address ${CMAKE_MATCH_2})
  set(size ${CMAKE_MATCH_3})
  set(flags "${CMAKE_MATCH_4}")
  if(type STREQUAL "INTERP")
    fail("asks for a dynamic loader (PT_INTERP)")
  elseif(type STREQUAL "TLS")
    fail("has thread-local storage, which nothing would set up")
  elseif(type STREQUAL "LOAD" AND flags MATCHES "WE$")
    fail("has a segment both writable and executable (${flags} at 0x${address})")
  elseif(type STREQUAL "GNU_RELRO")
    math(EXPR relro_start "0x${address}")
    math(EXPR relro_end "0x${address} + 0x${size}")
    set(relro ON)
  elseif(type STREQUAL "GNU_STACK")
    set(stack ON)
    # The kernel maps the stack executable for PF_X, whether writable or not.
    if(flags MATCHES "E$")
      fail("has an executable stack (GNU_STACK ${flags})")
    endif()
  endif()
endforeach()
if(NOT stack)
  fail("has no GNU_STACK header")
endif()

# The dynamic section, by the tags' numbers: what the start-up reads, what
# is harmless to leave unread, and what a start-up would have to do and this
# one does not, each refused in its own words. A tag not named here is
# refused too, so that a linker's new table cannot be skipped unseen.
#   harmless: the symbol tables and their hashes (4-6, 10, 11, 0x6ffffef5),
#   DT_RELAENT (9), DT_SYMBOLIC (16, gold's), DT_DEBUG (21), DT_BIND_NOW (24),
#   DT_RELACOUNT (0x6ffffff9), DT_FLAGS_1 (0x6ffffffb), the PLT's GOT and kind
#   (3, 20), and its size (2) where 0; the arrays' addresses (25, 26, 32),
#   whose sizes are read.
#   read: DT_RELA, DT_RELASZ (7, 8), DT_RELR, DT_RELRSZ, DT_RELRENT (36, 35,
#   37), DT_FLAGS (30), DT_NULL (0).
set(harmless 0 2 3 4 5 6 7 8 9 10 11 16 20 21 24 25 26 30 32 35 36 37 1879047925 1879048185
  1879048187)
decide_lines(dynamic)
set(flags "")
set(flags_1 "")
set(rela_size 0)
foreach(line IN LISTS dynamic)
  decide_unhold(line)
  if(NOT line MATCHES "^ 0x")
    continue()
  elseif(NOT line MATCHES "^ 0x([0-9a-f]+) \\(([^)]*)\\) +([^ ]*)(.*)$")
    fail("has a dynamic entry that cannot be read: '${line}'")
    continue()
  endif()
  set(tag_hex ${CMAKE_MATCH_1})
  set(name "${CMAKE_MATCH_2}")
  set(value "${CMAKE_MATCH_3}")
  set(rest "${CMAKE_MATCH_4}")
  math(EXPR tag "0x${tag_hex}")
  math(EXPR tag_hex "${tag}" OUTPUT_FORMAT HEXADECIMAL)
  set(said "${name} ${value}")
  if(tag EQUAL 1)
    fail("needs a shared library (DT_NEEDED)")
  elseif(tag EQUAL 12)
    fail("has constructors, which nothing would run (DT_INIT)")
  elseif(tag EQUAL 27 AND NOT value EQUAL 0)
    fail("has constructors, which nothing would run (DT_INIT_ARRAYSZ ${value})")
  elseif(tag EQUAL 33 AND NOT value EQUAL 0)
    fail("has constructors, which nothing would run (DT_PREINIT_ARRAYSZ ${value})")
  elseif(tag EQUAL 13)
    fail("has destructors, which nothing would run (DT_FINI)")
  elseif(tag EQUAL 28 AND NOT value EQUAL 0)
    fail("has destructors, which nothing would run (DT_FINI_ARRAYSZ ${value})")
  elseif(tag GREATER_EQUAL 17 AND tag LESS_EQUAL 19 OR tag EQUAL 1879048186) # and DT_RELCOUNT
    fail("has relocations of the old kind, without addends (DT_REL: ${said})")
  elseif(tag EQUAL 22)
    fail("has relocations in its code (DT_TEXTREL)")
  elseif(tag EQUAL 23)
    fail("has PLT relocations, which need a symbol or a call (DT_JMPREL)")
  elseif(tag EQUAL 2 AND NOT value EQUAL 0)
    fail("has PLT relocations, which need a symbol or a call (DT_PLTRELSZ ${value})")
  elseif(tag GREATER_EQUAL 1610612751 AND tag LESS_EQUAL 1610612754) # 0x6000000f to 0x60000012
    fail("has relocations packed in Android's format (DT_ANDROID_REL, tag ${tag_hex})")
  elseif(tag GREATER_EQUAL 1879040000 AND tag LESS_EQUAL 1879040005) # 0x6fffe000 to 0x6fffe005
    fail("has relocations packed in Android's format (DT_ANDROID_RELR, tag ${tag_hex})")
  elseif(NOT tag IN_LIST harmless)
    fail("has dynamic tag ${tag_hex} (${name}), which the start-up does not read")
  elseif(tag EQUAL 8)
    set(rela_size ${value})
  elseif(tag EQUAL 30)
    set(flags "${value}${rest}")
  elseif(tag EQUAL 1879048187)
    set(flags_1 "${value}${rest}")
  endif()
endforeach()
if(flags MATCHES "TEXTREL")
  fail("has relocations in its code (DT_FLAGS ${flags})")
endif()
if(NOT flags MATCHES "BIND_NOW" AND NOT flags_1 MATCHES " NOW( |$)")
  fail("is not bound immediately (-z now)")
endif()

# The relocations, by the type's number in each entry's info: every one must
# be the relative one, whatever readelf calls it, or cannot name. Packed
# relocations (DT_RELR) have no type: relative is what they are. A table
# that is not read whole is refused, rather than passed unseen.
if(NOT RELATIVE MATCHES "^[0-9]+$")
  message(FATAL_ERROR "RELATIVE must be the relative relocation's type number, not '${RELATIVE}'")
endif()
set(relative ${RELATIVE})
decide_lines(relocations)
set(table "")
set(tables 0)
set(packed OFF)
set(types "")
macro(end_table)
  if(table AND NOT kind STREQUAL "packed" AND NOT read EQUAL entries)
    fail("has relocation section ${table} of ${entries} entries, of which ${read} could be read")
  endif()
endmacro()
foreach(line IN LISTS relocations)
  decide_unhold(line)
  if(line MATCHES "^Relocation section '([^']*)' at offset 0x[0-9a-f]+ contains ([0-9]+) entr")
    end_table()
    set(table "${CMAKE_MATCH_1}")
    set(entries ${CMAKE_MATCH_2})
    set(read 0)
    set(kind "")
  elseif(NOT table)
  elseif(kind STREQUAL "" AND line MATCHES "^ +Offset +Info +Type ")
    set(kind "table")
    math(EXPR tables "${tables} + 1")
  elseif(kind STREQUAL "" AND line MATCHES "^ +[0-9]+ offsets?$")
    set(kind "packed")
    set(packed ON)
  elseif(kind STREQUAL "table" AND line MATCHES "^[0-9a-f]+ +([0-9a-f]+) +([^ ]*)")
    set(info ${CMAKE_MATCH_1})
    set(name "${CMAKE_MATCH_2}")
    math(EXPR read "${read} + 1")
    # ELF64's info: the symbol, then the type in its low 32 bits; ELF32's
    # the symbol, then the type in its low 8.
    string(LENGTH "${info}" digits)
    if(digits EQUAL 16)
      string(SUBSTRING "${info}" 8 8 type)
    else()
      string(SUBSTRING "${info}" 6 2 type)
    endif()
    math(EXPR type "0x${type}")
    if(NOT type EQUAL relative AND NOT type IN_LIST types)
      list(APPEND types ${type})
      if(name MATCHES "^R_")
        fail("has a relocation of type ${name} (${type}), which the start-up cannot apply")
      else()
        fail("has a relocation of type ${type}, which readelf cannot name and the start-up cannot apply")
      endif()
    endif()
  endif()
endforeach()
end_table()
if(NOT rela_size EQUAL 0 AND tables EQUAL 0)
  fail("has relocations (DT_RELASZ ${rela_size}) in no section that readelf lists")
endif()
if(PACKED AND NOT packed)
  fail("has no packed relocations (DT_RELR)")
endif()
forbid("has constructors, which nothing would run" "\\] \\.ctors[ ]")
forbid("has destructors, which nothing would run" "\\] \\.dtors[ ]")
if(NOT relro)
  fail("has no RELRO segment")
else()
  # The start-up protects the pages wholly inside RELRO, and a page at its
  # end that is only partly inside would stay writable: RELRO must end on a
  # page boundary at every page size, and hold the GOT, where the canary's
  # address may be.
  math(EXPR past "${relro_end} % ${PAGE_SIZE}")
  if(NOT past EQUAL 0)
    math(EXPR end "${relro_end}" OUTPUT_FORMAT HEXADECIMAL)
    fail("RELRO ends at ${end}, not on a multiple of ${PAGE_SIZE}")
  endif()
  string(REGEX MATCHALL "\\] \\.got(\\.plt)? +[A-Z]+ +[0-9a-f]+ [0-9a-f]+ [0-9a-f]+" gots "${elf}")
  foreach(got IN LISTS gots)
    string(REGEX MATCH "(\\.got[.a-z]*) +[A-Z]+ +([0-9a-f]+) [0-9a-f]+ ([0-9a-f]+)" got "${got}")
    math(EXPR got_start "0x${CMAKE_MATCH_2}")
    math(EXPR got_end "0x${CMAKE_MATCH_2} + 0x${CMAKE_MATCH_3}")
    if(got_start LESS relro_start OR got_end GREATER relro_end)
      fail("${CMAKE_MATCH_1} at 0x${CMAKE_MATCH_2} lies outside RELRO")
    endif()
  endforeach()
endif()
# The linker marks the binary for what every one of its objects is marked for.
if(elf MATCHES "[A-Za-z0-9]+ feature: ([^\n]*)")
  string(REPLACE ", " ";" marked "${CMAKE_MATCH_1}")
else()
  set(marked "")
endif()
string(REPLACE "," ";" FEATURES "${FEATURES}")
string(REPLACE "," ";" MARKS "${MARKS}")
foreach(mark IN LISTS MARKS)
  list(FIND FEATURES ${mark} expected)
  list(FIND marked ${mark} carried)
  if(expected GREATER -1 AND carried EQUAL -1)
    string(APPEND failures "${PROGRAM}: is not marked ${mark}, as its objects are\n")
  elseif(carried GREATER -1 AND expected EQUAL -1)
    string(APPEND failures "${PROGRAM}: is marked ${mark}, which its objects were not compiled for\n")
  endif()
endforeach()
if(failures)
  if(NOT KEEP)
    file(REMOVE "${PROGRAM}")
  endif()
  message(FATAL_ERROR "${failures}the linux runtime's start-up cannot run it")
endif()
