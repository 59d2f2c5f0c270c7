# SPDX-License-Identifier: MIT
# Runs at install time: writes the unit files into OUTPUT_DIR with ExecStart naming the
# installed velkor-grab, under the prefix of this installation (which
# `cmake --install --prefix` may have changed since the build was configured).
cmake_path(ABSOLUTE_PATH BINDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE OUTPUT_VARIABLE bindir)
set(VELKOR_GRAB "${bindir}/velkor-grab")
# In a unit file "%" starts a specifier, and a blank ends the program's path unless quoted.
string(REPLACE "%" "%%" VELKOR_GRAB "${VELKOR_GRAB}")
if(VELKOR_GRAB MATCHES "[ \t\"\\\\]")
  string(REPLACE "\\" "\\\\" VELKOR_GRAB "${VELKOR_GRAB}")
  string(REPLACE "\"" "\\\"" VELKOR_GRAB "${VELKOR_GRAB}")
  set(VELKOR_GRAB "\"${VELKOR_GRAB}\"")
endif()
foreach(unit IN ITEMS velkor-grab@.service velkor-grab.service)
  configure_file("${SOURCE_DIR}/${unit}.in" "${OUTPUT_DIR}/${unit}" @ONLY)
endforeach()
