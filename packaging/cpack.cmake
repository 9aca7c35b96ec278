# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE): which
# components the package holds, and the date of every file in it.

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_DECIDE_SOURCE_DATE_EPOCH}")
endif()
if(CPACK_DECIDE_NO_DEB_ARCH AND CPACK_GENERATOR STREQUAL "DEB")
  message(FATAL_ERROR "This cross build is for ${CPACK_DECIDE_NO_DEB_ARCH}, which no toolchain file in "
    "cmake/ names in Debian's words and dpkg-architecture does not know from the compiler's "
    "triplet: configure with -DDECIDE_DEB_ARCH=NAME (dpkg-architecture -L lists them)")
endif()
if(CPACK_DECIDE_DEB_HOST_ARCH)
  set(ENV{DEB_HOST_ARCH} "${CPACK_DECIDE_DEB_HOST_ARCH}")
endif()

# A .deb or an RPM of the components that the generator takes. An archive
# holds what a plain install puts in place: a component install would list
# each folder once for each component in it.
if(NOT CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$")
  set(CPACK_${CPACK_GENERATOR}_COMPONENT_INSTALL ON)
endif()
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
if(CPACK_GENERATOR STREQUAL "DEB")
  # Debian's copyright file holds the license; a LICENSE beside it would be an extra one.
  set(CPACK_COMPONENTS_ALL program debian)
else()
  set(CPACK_COMPONENTS_ALL program license)
endif()
if(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_RPM_USER_FILELIST "%license ${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_DECIDE_DOCDIR}/LICENSE")
endif()

if(CPACK_DECIDE_STATIC_LIBC AND CPACK_GENERATOR MATCHES "^(DEB|RPM)$")
  message(WARNING "This build links the C library into decide (DECIDE_LINK static or static-pie), "
    "which Debian's and Fedora's policies do not want of a package: lintian and rpmlint will say so. "
    "Configure with -DDECIDE_LINK=dynamic for a .deb or an RPM.")
endif()
