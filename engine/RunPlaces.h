// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

#include "settings/RunDirectory.h"

namespace velkor::engine {

// Where a run keeps its files and which platform it talks to; both front ends ask here.
struct RunPlaces {
  // Holds Configuration.dll, LOG/ and WAV/ring.wav: VELKOR_HOME when set and not empty,
  // else the program's directory when it may write there, else the user data directory,
  // made on first start.
  std::filesystem::path runDirectory;
  // PlatformBaseUrl: VELKOR_PLATFORM_URL when set and not empty, else the build's address;
  // checked and normalised (scheme and host in lower case, no trailing "/").
  std::string platformBaseUrl;
  // Why that address is refused (Chinese, UTF-8); the front end must not start then.
  std::string addressError;
  // What went wrong preparing the run directory; the directory is still given.
  std::string problem;

  [[nodiscard]] std::filesystem::path SettingsFile() const { return runDirectory / "Configuration.dll"; }
};

// The directory of the running program (/proc/self/exe).
[[nodiscard]] std::filesystem::path ProgramDirectory();

[[nodiscard]] RunPlaces ResolveRunPlaces(const std::filesystem::path& programDirectory,
                                         const settings::EnvironmentLookup& environment);

}  // namespace velkor::engine
