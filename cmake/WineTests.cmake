# SPDX-License-Identifier: MIT
# Tests of the Windows build run under Wine (scripts/wine-run, as the cross-compiling
# emulator). Starting a Windows process under Wine costs a fraction of a second, so each
# test program is one CTest test that runs all its cases in one process, instead of one
# process per case as gtest_discover_tests would register them; a failing case is named
# in the output.
function(gtest_discover_tests target)
  cmake_parse_arguments(arg "" "" "EXTRA_ARGS;PROPERTIES" ${ARGN})
  add_test(NAME ${target} COMMAND ${target} ${arg_EXTRA_ARGS})
  if(arg_PROPERTIES)
    set_tests_properties(${target} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()
