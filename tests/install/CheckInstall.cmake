# SPDX-License-Identifier: MIT
# cmake -P: installs BUILD_DIR into a fresh PREFIX, then checks that every expected file
# is there, that the programs run, that ring.wav and the window's plugins are where the
# programs look for them, that each theme PNG has the size of its folder and that the
# desktop entry starts the program with its icon. Lists arrive joined by "|".
cmake_minimum_required(VERSION 3.25)

foreach(list IN ITEMS EXPECTED PROGRAMS THEME_ICONS PLUGINS)
  string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()

set(failures "")
function(fail text)
  set(failures "${failures}\n  ${text}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

# Nothing may land outside the prefix, e.g. through an absolute destination.
file(STRINGS "${BUILD_DIR}/install_manifest.txt" installed)
foreach(path IN LISTS installed)
  cmake_path(IS_PREFIX PREFIX "${path}" NORMALIZE inside)
  if(NOT inside)
    fail("installed outside the prefix: ${path}")
  endif()
endforeach()

foreach(relative IN LISTS EXPECTED THEME_ICONS DESKTOP_FILE)
  set(path "${PREFIX}/${relative}")
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    fail("missing: ${relative}")
    continue()
  endif()
  file(SIZE "${path}" size)
  if(size EQUAL 0)
    fail("empty: ${relative}")
  endif()
endforeach()

foreach(relative IN LISTS PROGRAMS)
  execute_process(COMMAND test -x "${PREFIX}/${relative}" RESULT_VARIABLE executable)
  if(NOT executable EQUAL 0)
    fail("not executable: ${relative}")
  endif()
endforeach()

# The installed runner starts (its libraries resolve) and answers --help without a run directory.
execute_process(COMMAND "${PREFIX}/${BINDIR}/velkor-grab" --help
  RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE help)
if(NOT result EQUAL 0 OR NOT help MATCHES "Usage: velkor-grab")
  fail("installed velkor-grab --help failed (${result}): ${help}")
endif()

# Where a read-only installed program copies the sound from.
set(shipped_ring "${PREFIX}/${BINDIR}/${DATA_FROM_BINDIR}/WAV/ring.wav")
if(NOT EXISTS "${shipped_ring}")
  fail("the program looks for ring.wav at ${shipped_ring}, which was not installed")
else()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${BUILT_RING_WAV}" "${shipped_ring}"
    RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    fail("installed ring.wav differs from the built one")
  endif()
endif()

# Where the installed window looks for the plugins it loads on first use.
foreach(plugin IN LISTS PLUGINS)
  if(NOT EXISTS "${PREFIX}/${BINDIR}/${PLUGINS_FROM_BINDIR}/${plugin}")
    fail("the window looks for ${plugin} in ${PREFIX}/${BINDIR}/${PLUGINS_FROM_BINDIR}, where it was not installed")
  endif()
endforeach()

# PNG: the signature, then IHDR with width and height as 32-bit big-endian numbers.
foreach(relative IN LISTS THEME_ICONS)
  if(NOT EXISTS "${PREFIX}/${relative}")
    continue()
  endif()
  string(REGEX MATCH "/([0-9]+)x([0-9]+)/" folder "${relative}")
  math(EXPR expected "${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${expected}" 2 -1 expected)
  string(LENGTH "${expected}" digits)
  while(digits LESS 8)
    string(PREPEND expected "0")
    math(EXPR digits "${digits} + 1")
  endwhile()
  file(READ "${PREFIX}/${relative}" head LIMIT 24 HEX)
  string(TOLOWER "${expected}" expected)
  if(NOT head STREQUAL "89504e470d0a1a0a0000000d49484452${expected}${expected}")
    fail("${relative} is not a ${CMAKE_MATCH_1}x${CMAKE_MATCH_1} PNG (starts ${head})")
  endif()
endforeach()

# Whole lines of the desktop entry; the file is read as one string because ";" ends list items.
if(DESKTOP_FILE AND EXISTS "${PREFIX}/${DESKTOP_FILE}")
  file(READ "${PREFIX}/${DESKTOP_FILE}" entry)
  set(entry "\n${entry}")
  foreach(line IN ITEMS "[Desktop Entry]" "Type=Application" "Name=Velkor维柯网抢任务系统" "Exec=velkor-grabber"
                        "Icon=velkor-grabber" "Terminal=false")
    string(FIND "${entry}" "\n${line}\n" at)
    if(at EQUAL -1)
      fail("${DESKTOP_FILE} lacks the line ${line}")
    endif()
  endforeach()
  string(FIND "${entry}" "\nCategories=Network;\n" at)
  if(at EQUAL -1)
    fail("${DESKTOP_FILE} lacks the line Categories=Network;")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "The installed tree is incomplete:${failures}")
endif()
list(LENGTH installed count)
message(STATUS "Installed ${count} files into ${PREFIX}")
