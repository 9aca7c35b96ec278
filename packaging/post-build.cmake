# Run by cpack once it has made a package, before it copies it to the build
# folder and sums it (CPACK_POST_BUILD_SCRIPTS). CPack's archives list their
# entries in the order the file system reads them out, and its .deb takes its
# Installed-Size from the file system's folder sizes (4 KiB each on ext4, a
# few bytes on tmpfs) and the modes of its members from the umask. Here an
# archive is written again in the order of names, and a .deb with the size
# that dpkg-gencontrol would give it and its members as dpkg writes them.

set(date "$ENV{SOURCE_DATE_EPOCH}") # cpack.cmake sets it

# GNU tar for what libarchive cannot be told: sorted entries of root's.
function(decide_tar)
  find_program(DECIDE_TAR NAMES gtar tar)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${DECIDE_TAR} --version
                  OUTPUT_VARIABLE version ERROR_QUIET)
  if(NOT version MATCHES "GNU tar")
    message(FATAL_ERROR "cpack needs GNU tar for its packages' entries in a fixed order; "
      "${DECIDE_TAR} is not GNU tar")
  endif()
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT;DIRECTORY" "OPTIONS;PATHS")
  execute_process(
    COMMAND ${DECIDE_TAR} --create --file=- --format=gnu --sort=name --owner=0 --group=0
            --numeric-owner --mtime=@${date} ${arg_OPTIONS} --directory=${arg_DIRECTORY}
            -- ${arg_PATHS}
    COMMAND gzip -9n
    OUTPUT_FILE ${arg_OUTPUT} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "tar or gzip failed on ${arg_DIRECTORY}")
  endif()
endfunction()

# The top folder of an archive, with every folder and file in it, by name.
function(decide_archive package)
  get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
  get_filename_component(parent "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
  if(package MATCHES "\\.tar\\.gz$")
    decide_tar(OUTPUT ${package} DIRECTORY ${parent} PATHS ${top})
    return()
  endif()
  # Info-ZIP's zip, with no Unix owner or extra times (-X), and the DOS time
  # written in UTC, which a zip file would otherwise give in the local zone.
  find_program(DECIDE_ZIP zip)
  if(NOT DECIDE_ZIP)
    message(FATAL_ERROR "cpack needs Info-ZIP's zip for a ZIP with its entries in a fixed order")
  endif()
  # A glob's pattern with the path's '[', ']', '*' and '?' escaped, as in
  # each glob below: a build folder may have them.
  string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${parent}/${top}")
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${parent} "${pattern}/*")
  list(APPEND entries ${top})
  list(SORT entries)
  list(JOIN entries "\n" names)
  file(WRITE ${parent}/entries.txt "${names}\n")
  file(REMOVE ${package})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${DECIDE_ZIP} -X -q -9 ${package} -@
                  WORKING_DIRECTORY ${parent} INPUT_FILE ${parent}/entries.txt
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "zip failed on ${parent}/${top}")
  endif()
  file(REMOVE ${parent}/entries.txt)
endfunction()

# A .deb is an ar archive of debian-binary, control.tar.gz and data.tar.gz;
# dpkg writes each member's header as below.
function(decide_deb package)
  set(work ${package}.members)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work}/control ${work}/data)
  file(ARCHIVE_EXTRACT INPUT ${package} DESTINATION ${work})
  file(ARCHIVE_EXTRACT INPUT ${work}/control.tar.gz DESTINATION ${work}/control)
  file(ARCHIVE_EXTRACT INPUT ${work}/data.tar.gz DESTINATION ${work}/data)

  # As dpkg-gencontrol counts: each file in KiB, rounded up, and 1 for a folder.
  string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${work}")
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${pattern}/data/*")
  set(size 0)
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK "${entry}")
      file(READ_SYMLINK "${entry}" target)
      string(LENGTH "${target}" bytes)
    elseif(IS_DIRECTORY "${entry}")
      set(bytes 1024)
    else()
      file(SIZE "${entry}" bytes)
    endif()
    math(EXPR size "${size} + (${bytes} + 1023) / 1024")
  endforeach()

  file(READ ${work}/control/control control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${size}\n" control "${control}")
  # The cross compiler's libraries name their packages for the target
  # (libc6:s390x, libgcc-s1-armhf-cross): on the target they are its own
  # libc6 and libgcc-s1.
  set(arch "${CPACK_DECIDE_DEB_HOST_ARCH}")
  if(arch AND control MATCHES "\nDepends: ([^\n]*)\n")
    set(depends "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "(:${arch}|-${arch}-cross)([ ,|]|$)" "\\2" native "${depends}")
    string(REPLACE "Depends: ${depends}\n" "Depends: ${native}\n" control "${control}")
  endif()
  file(WRITE ${work}/control/control "${control}")
  # Data only, 0644: decide has no maintainer scripts.
  file(GLOB members RELATIVE ${work}/control "${pattern}/control/*")
  list(TRANSFORM members PREPEND ./)
  decide_tar(OUTPUT ${work}/control.tar.gz DIRECTORY ${work}/control
             OPTIONS --mode=0644 PATHS ${members})

  set(parts ${work}/magic)
  file(WRITE ${work}/magic "!<arch>\n")
  foreach(member debian-binary control.tar.gz data.tar.gz)
    file(SIZE ${work}/${member} bytes)
    string(LENGTH "${member}" length)
    math(EXPR name_pad "16 - ${length}")
    string(REPEAT " " ${name_pad} name_pad)
    string(LENGTH "${date}" length)
    math(EXPR date_pad "12 - ${length}")
    string(REPEAT " " ${date_pad} date_pad)
    string(LENGTH "${bytes}" length)
    math(EXPR size_pad "10 - ${length}")
    string(REPEAT " " ${size_pad} size_pad)
    file(WRITE ${work}/${member}.header
      "${member}${name_pad}${date}${date_pad}0     0     100644  ${bytes}${size_pad}`\n")
    list(APPEND parts ${work}/${member}.header ${work}/${member})
    math(EXPR odd "${bytes} % 2")
    if(odd)
      file(WRITE ${work}/${member}.pad "\n")
      list(APPEND parts ${work}/${member}.pad)
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${parts} OUTPUT_FILE ${package}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Could not write ${package}")
  endif()
  file(REMOVE_RECURSE ${work})
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    decide_deb(${package})
  elseif(package MATCHES "\\.(tar\\.gz|zip)$")
    decide_archive(${package})
  endif()
endforeach()
