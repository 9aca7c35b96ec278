# Run by cpack once it has installed a package's files, before it packs them
# (CPACK_PRE_BUILD_SCRIPTS). install() sets the modes of files, but folders
# are made as the umask lets them: 0775 under 002, 0700 under 077, which a
# package would then give every machine. Here they are 0755.

# CPack's own globs take a '[' in its folder for a pattern's, and then pack
# nothing: refused, rather than an empty package.
if(CPACK_TEMPORARY_DIRECTORY MATCHES "\\[")
  message(FATAL_ERROR "cpack packs nothing in a folder whose path has a '[' "
    "(${CPACK_TEMPORARY_DIRECTORY}): build the packages in another folder")
endif()
# The folder's '[', ']', '*' and '?' escaped, which the glob would take for
# its pattern's: a build folder may have them.
string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${pattern}/*")
set(folders "${CPACK_TEMPORARY_DIRECTORY}")
set(programs "")
foreach(entry IN LISTS entries)
  if(IS_SYMLINK "${entry}")
  elseif(IS_DIRECTORY "${entry}")
    list(APPEND folders "${entry}")
  elseif(entry MATCHES "/bin/decide$")
    list(APPEND programs "${entry}")
  endif()
endforeach()
file(CHMOD ${folders} DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# A binary on the C library without the .comment section of the library's
# start files, as dh_strip leaves it.
if(DEFINED CPACK_DECIDE_OBJCOPY AND NOT CPACK_DECIDE_OBJCOPY)
  message(FATAL_ERROR "No objcopy was found (CMAKE_OBJCOPY) to remove the .comment section")
endif()
foreach(program IN LISTS programs)
  if(CPACK_DECIDE_OBJCOPY)
    execute_process(COMMAND ${CPACK_DECIDE_OBJCOPY} --remove-section=.comment "${program}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${CPACK_DECIDE_OBJCOPY} could not remove .comment from ${program}")
    endif()
  endif()
endforeach()

# Every entry dated SOURCE_DATE_EPOCH (cpack.cmake sets it). An install keeps
# a file's own date, which is when it was checked out, or the commit's in a
# `git archive` tarball; rpmbuild moves only later dates back to the epoch,
# and zip takes the file's.
string(TIMESTAMP stamp "%Y%m%d%H%M.%S" UTC)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0
                        touch -h -t ${stamp} -- "${CPACK_TEMPORARY_DIRECTORY}" ${entries}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "touch could not date the files in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
