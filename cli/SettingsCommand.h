// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "settings/PasswordStore.h"

// `velkor-grab settings show | set KEY=VALUE... | password [--stdin] [KEY=VALUE...] |
// proxy-password [--stdin]`:
// the settings file of the run directory from the command line, for a machine without
// the desktop program. Everything it writes goes through the same SaveSettings as the
// desktop's "保存配置", with the same checks and the same file.
namespace velkor::cli {

// The first argument that selects these commands.
inline constexpr char kSettingsCommand[] = "settings";

// Exit statuses: shown or saved; refused or not written (the reason on standard error),
// the same status the runner gives for a command line it does not understand.
inline constexpr int kSettingsDone = 0;
inline constexpr int kSettingsRefused = 2;

// Where the commands work and what they talk to.
struct SettingsCommandContext {
  std::filesystem::path runDirectory;  // holds Configuration.dll
  settings::PasswordStore& passwords;  // the secret store, tried before the file
  std::istream& in;                    // the password with --stdin
  int terminal;                        // the terminal the password prompt reads; -1 for none
  std::ostream& out;
  std::ostream& err;
  long effectiveUser;  // root is kept from writing into another user's run directory (cli/RunDirectoryCheck.h)
  settings::PasswordStore* proxyPasswords = nullptr;  // the proxy user's password; null: the file alone
};

// Runs the command given by the arguments after "settings"; returns the exit status.
[[nodiscard]] int RunSettingsCommand(const std::vector<std::string>& arguments, const SettingsCommandContext& context);

// Whether the arguments after "settings" ask only for the help text.
[[nodiscard]] bool SettingsHelpAsked(const std::vector<std::string>& arguments);

// The text `velkor-grab settings --help` prints (UTF-8).
[[nodiscard]] std::string SettingsHelpText();

// The process's wiring: the run directory as the runner finds it, the desktop's secret
// store, the standard streams and the terminal on standard input.
[[nodiscard]] int SettingsCommandMain(const std::vector<std::string>& arguments);

}  // namespace velkor::cli
