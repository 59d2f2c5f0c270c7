// SPDX-License-Identifier: MIT
#include <windows.h>

#include <shellapi.h>

#include "cli/ProgramArguments.h"
#include "system/WideText.h"

namespace velkor::cli {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  // Splits the process's UTF-16 command line again instead of trusting the narrow argv.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // If the split fails, the narrow argv is used the same way the Linux build uses it.
  if (wide == nullptr) return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
  std::vector<std::string> arguments;
  // The count comes from the wide split, not from argc; index 0 is the program name.
  for (int i = 1; i < count; ++i) arguments.push_back(system::Utf8FromWide(wide[i]));
  // Frees the single block CommandLineToArgvW allocated.
  LocalFree(wide);
  return arguments;
}

}  // namespace velkor::cli
