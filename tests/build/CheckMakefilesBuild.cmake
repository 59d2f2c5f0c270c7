# SPDX-License-Identifier: MIT
# Configures a fresh Unix Makefiles tree of the project and builds the given targets alone,
# in parallel: a target that uses a generated file without depending on its maker fails
# here with "No rule to make target", whatever order a full build happened to take.
file(REMOVE_RECURSE "${WORK_DIR}")
string(REPLACE "|" ";" TARGETS "${TARGETS}")
set(configure_args -S "${SOURCE_DIR}" -B "${WORK_DIR}" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Debug)
if(LAUNCHER)
  list(APPEND configure_args "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} ${configure_args} RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the Makefiles tree failed: ${configured}")
endif()
if(NOT TARGETS)
  message(FATAL_ERROR "no targets to build")
endif()
foreach(target IN LISTS TARGETS)
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK_DIR}" --target ${target} -j 2
                  RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "building ${target} alone with Unix Makefiles failed:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
