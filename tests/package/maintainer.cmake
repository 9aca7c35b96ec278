# A packager's maintainer signs the packages: configures the project afresh
# in WORK with DECIDE_MAINTAINER, builds it, makes its .deb and its RPM, and
# checks that they name that maintainer (check.cmake's checks), not the
# changelog's.
#
#   cmake -DSOURCE=dir -DWORK=dir -DGENERATOR=name -DMAKE_PROGRAM=path -DCXX=compiler
#         -DCPACK=cpack -DCHANGELOG=file -DVERSION=x.y.z -DTOOL_dpkg-deb=path
#         -DTOOL_rpm=path -DTOOL_rpmbuild=path -DTOOL_gzip=path [-DSKIP=reason] -P maintainer.cmake

cmake_policy(VERSION 3.25) # a script run by -P has no policies of its own

set(PACKAGES "${WORK}/packages")
include("${CMAKE_CURRENT_LIST_DIR}/check.cmake")
if(SKIP)
  message("skipped: ${SKIP}")
  return()
endif()
foreach(tool IN ITEMS dpkg-deb rpm rpmbuild gzip)
  if(NOT TOOL_${tool})
    message("skipped: ${tool} is not installed")
    return()
  endif()
endforeach()

set(maintainer "Ada Packager <ada@example.net>")
file(REMOVE_RECURSE "${WORK}")
# The row's own flags, not those that a packager's build gives this one
# through the environment.
set(clean "")
foreach(name IN ITEMS CXXFLAGS CPPFLAGS LDFLAGS CMAKE_TOOLCHAIN_FILE CMAKE_BUILD_TYPE CMAKE_GENERATOR DESTDIR)
  list(APPEND clean --unset=${name})
endforeach()
foreach(step IN ITEMS configure build)
  if(step STREQUAL "configure")
    set(command ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
        -DCMAKE_CXX_COMPILER=${CXX} -DBUILD_TESTING=OFF "-DDECIDE_MAINTAINER=${maintainer}")
  else()
    set(command ${CMAKE_COMMAND} --build ${WORK}/build)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${clean} LC_ALL=C ${command}
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the ${step} with DECIDE_MAINTAINER failed:\n${output}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DCPACK=${CPACK} -DBUILD=${WORK}/build -DPACKAGES=${PACKAGES}
                        "-DGENERATORS=DEB;RPM" -P ${CMAKE_CURRENT_LIST_DIR}/make.cmake
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()

decide_package(deb "decide_*.deb")
decide_check_deb_maintainer(${deb} "${maintainer}")
decide_package(rpm "decide-*.rpm")
decide_check_rpm_maintainer(${rpm} "${maintainer}" "${VERSION}")
