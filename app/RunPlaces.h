// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <filesystem>

namespace velkor::app {

// The run directory: the one VELKOR_HOME names, else the directory of the program file,
// else (an installed program that may not write there) the user data directory, made on
// first start. It holds Configuration.dll, LOG/ and WAV/ring.wav. Needs the QApplication.
[[nodiscard]] std::filesystem::path RunDirectory();

// The platform's scheme and host: VELKOR_PLATFORM_URL from the environment when set,
// else the address the program was built with.
[[nodiscard]] QString PlatformBaseUrl();

// The settings file of a run directory.
[[nodiscard]] std::filesystem::path SettingsFileIn(const std::filesystem::path& runDirectory);

}  // namespace velkor::app
