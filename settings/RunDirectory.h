// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace velkor::settings {

// Reads one environment variable; nullopt when it is not set. Injected so that tests
// never see (or touch) the real HOME.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// Whether the program may create and replace files in a directory.
using WritableTest = std::function<bool(const std::filesystem::path& directory)>;

// The lookup of the running process (getenv; UTF-8 on Windows).
[[nodiscard]] EnvironmentLookup ProcessEnvironment();

// What the system would allow this process now (system::DirectoryIsWritable).
[[nodiscard]] bool DirectoryIsWritable(const std::filesystem::path& directory);

enum class RunDirectorySource {
  VelkorHome,        // the environment variable VELKOR_HOME names it
  ProgramDirectory,  // the directory of the executable, which the program may write to
  UserData,          // an installed program: $XDG_DATA_HOME/velkor or ~/.local/share/velkor on Linux,
                     // %LOCALAPPDATA%\Velkor on Windows
};

struct RunDirectoryChoice {
  std::filesystem::path directory;
  RunDirectorySource source = RunDirectorySource::ProgramDirectory;
  std::string error;  // Chinese; not empty when the user data directory is needed but cannot be named
};

// Which directory holds Configuration.dll, LOG/ and WAV/ring.wav. Looks at nothing but
// its arguments: VELKOR_HOME when set and not empty; else the executable's directory when
// writable; else the user data directory. On error the executable's directory is chosen.
[[nodiscard]] RunDirectoryChoice ChooseRunDirectory(const std::filesystem::path& executableDirectory,
                                                    const EnvironmentLookup& environment,
                                                    const WritableTest& isWritable);

// Where an installed program finds the files it ships (share/velkor beside bin/).
[[nodiscard]] std::filesystem::path InstalledDataDirectory(const std::filesystem::path& executableDirectory);

struct ResolvedRunDirectory {
  std::filesystem::path directory;
  RunDirectorySource source = RunDirectorySource::ProgramDirectory;
  bool created = false;  // first start: the directory did not exist yet
  std::string error;     // empty when the directory is there with its ring.wav; Chinese otherwise
};

// Chooses the run directory and, when it is the user data directory or an existing
// VELKOR_HOME, prepares it: creates the user data directory on first start, and copies
// WAV/ring.wav into the directory when missing (an existing one, perhaps the user's own
// sound, is kept), from the installed data directory or else from the build's copy beside
// the executable. A directory is returned even on error, so the program can start and
// report (in Chinese) what it cannot save.
[[nodiscard]] ResolvedRunDirectory ResolveRunDirectory(const std::filesystem::path& executableDirectory,
                                                       const EnvironmentLookup& environment,
                                                       const WritableTest& isWritable = DirectoryIsWritable);

}  // namespace velkor::settings
