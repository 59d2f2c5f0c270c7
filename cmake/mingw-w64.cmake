# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which
# std::thread and std::mutex need). VELKOR_WINDOWS_PREFIX names the folder of the
# cross-built libraries (libcurl, GoogleTest, cpp-httplib's header): scripts/build-windows
# passes it (a list: one folder per library).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELKOR_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VELKOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELKOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELKOR_MINGW_TRIPLE}-windres)

# Passed on to try_compile projects, which read the toolchain file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELKOR_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${VELKOR_MINGW_TRIPLE} ${VELKOR_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks at the cross-built libraries only, never at the host's.
set(velkor_pkg_config_dirs)
foreach(prefix IN LISTS VELKOR_WINDOWS_PREFIX)
  list(APPEND velkor_pkg_config_dirs ${prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" velkor_pkg_config_dirs "${velkor_pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${velkor_pkg_config_dirs}")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# A program runs on a Windows machine with nothing installed: the C and C++ runtimes and
# winpthreads are linked in, so it imports system DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Windows 10 and later (the console's virtual-terminal processing needs it).
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00")
