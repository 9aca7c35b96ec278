# The build's install script, copied to COPY with the build's record and
# CMake's manifest moved there: an install by the copy leaves every file of
# the build as it was, and COPY stands for a build folder of another owner.
# The files that it installs are still the build's.
function(decide_copy_install_script build copy)
  file(READ "${build}/cmake_install.cmake" script)
  string(REPLACE "${build}/install_" "${copy}/install_" script "${script}")
  string(REPLACE "${build}/\${CMAKE_INSTALL_MANIFEST}" "${copy}/\${CMAKE_INSTALL_MANIFEST}" script "${script}")
  file(MAKE_DIRECTORY "${copy}")
  file(WRITE "${copy}/cmake_install.cmake" "${script}")
endfunction()
