# SPDX-License-Identifier: MIT
# cmake -P: the program must not load Qt WebEngine, Qt Multimedia or Qt Charts at start,
# directly or through another library; each plugin must. Every shared library the program
# and each plugin would load is resolved the way the dynamic loader does. Lists arrive
# joined by "|": PLUGINS holds "file=library pattern" pairs, LAZY the library patterns.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" PLUGINS "${PLUGINS}")
string(REPLACE "|" ";" LAZY "${LAZY}")

set(failures "")
function(dependencies_of kind file out)
  file(GET_RUNTIME_DEPENDENCIES ${kind} "${file}"
    RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved)
  set(${out} ${resolved} ${unresolved} PARENT_SCOPE)
endfunction()

dependencies_of(EXECUTABLES "${PROGRAM}" program_libraries)
list(LENGTH program_libraries count)
if(count EQUAL 0)
  message(FATAL_ERROR "no libraries resolved for ${PROGRAM}")
endif()
foreach(pattern IN LISTS LAZY)
  foreach(library IN LISTS program_libraries)
    if(library MATCHES "${pattern}")
      string(APPEND failures "\n  ${PROGRAM} loads ${library} at start")
    endif()
  endforeach()
endforeach()

foreach(pair IN LISTS PLUGINS)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 plugin)
  list(GET pair 1 pattern)
  dependencies_of(MODULES "${plugin}" plugin_libraries)
  list(FILTER plugin_libraries INCLUDE REGEX "${pattern}")
  if(NOT plugin_libraries)
    string(APPEND failures "\n  ${plugin} does not load ${pattern}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "Libraries in the wrong place:${failures}")
endif()
message(STATUS "${PROGRAM}: ${count} libraries at start, none of: ${LAZY}")
