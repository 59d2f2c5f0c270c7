// SPDX-License-Identifier: MIT
#include <windows.h>

#include "cli/ConsoleOutput.h"

namespace velkor::cli {
namespace {

// Whether the handle is a console that now takes virtual-terminal sequences (Windows 10
// and later); a pipe or a file is not a console.
bool EnableVirtualTerminal(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  return SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != FALSE;
}

bool g_colours = false;

}  // namespace

void PrepareConsoleOutput() {
  SetConsoleOutputCP(CP_UTF8);
  g_colours = EnableVirtualTerminal(STD_OUTPUT_HANDLE);
  EnableVirtualTerminal(STD_ERROR_HANDLE);
}

bool StandardOutputShowsColours() { return g_colours; }

}  // namespace velkor::cli
