# Run by cpack once it has made a package, before it copies it to the build
# folder and sums it (CPACK_POST_BUILD_SCRIPTS). CPack's archives list their
# entries in the order the file system reads them out, and its .deb takes its
# Installed-Size from the file system's folder sizes (4 KiB each on ext4, a
# few bytes on tmpfs) and the modes of its members from the umask. Here an
# archive is written again in the order of names, and a .deb with the size
# that dpkg-gencontrol would give it, made by dpkg-deb.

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

# CPack's .deb made again by dpkg-deb from the tree that it holds, with the
# Installed-Size that dpkg-gencontrol would give it and the target's own
# library packages; dpkg-deb dates it SOURCE_DATE_EPOCH.
function(decide_deb package)
  find_program(DECIDE_DPKG_DEB dpkg-deb)
  if(NOT DECIDE_DPKG_DEB)
    message(FATAL_ERROR "cpack needs dpkg-deb to make a .deb that is the same on every file system")
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${DECIDE_DPKG_DEB} --raw-extract ${package} ${tree}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not unpack ${package}")
  endif()

  # As dpkg-gencontrol counts: each file in KiB, rounded up, and 1 for a folder.
  string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${tree}")
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${tree} "${pattern}/*")
  set(size 0)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^DEBIAN(/|$)")
      continue()
    elseif(IS_SYMLINK "${tree}/${entry}")
      file(READ_SYMLINK "${tree}/${entry}" target)
      string(LENGTH "${target}" bytes)
    elseif(IS_DIRECTORY "${tree}/${entry}")
      set(bytes 1024)
    else()
      file(SIZE "${tree}/${entry}" bytes)
    endif()
    math(EXPR size "${size} + (${bytes} + 1023) / 1024")
  endforeach()

  file(READ ${tree}/DEBIAN/control control)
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
  file(WRITE ${tree}/DEBIAN/control "${control}")
  # Data only, as dpkg-deb wants them whatever the umask: decide has no
  # maintainer scripts.
  file(CHMOD ${tree}/DEBIAN DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(GLOB members "${pattern}/DEBIAN/*")
  file(CHMOD ${members} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C SOURCE_DATE_EPOCH=${date}
                          ${DECIDE_DPKG_DEB} --root-owner-group -Zgzip -z9 --build ${tree} ${package}
                  OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not build ${package}")
  endif()
  file(REMOVE_RECURSE ${tree})
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    decide_deb(${package})
  elseif(package MATCHES "\\.(tar\\.gz|zip)$")
    decide_archive(${package})
  endif()
endforeach()
