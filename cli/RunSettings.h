// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

#include "settings/PasswordStore.h"
#include "settings/Settings.h"

namespace velkor::cli {

// The settings a run of velkor-grab starts from.
struct [[nodiscard]] RunSettings {
  settings::Settings settings;
  // The file says 自适应刷新 itself (else the pacing is the file's default).
  bool pacingInFile = false;
  // Why the run may not start (Chinese, UTF-8, one or more lines, each saying how to put
  // it right); empty when it may.
  std::string refusal;
};

// Configuration.dll as the window loads it, the password from the secret store when the
// file keeps none. Settings the window would not save are refused before anything is
// sent: a missing or unreadable file, an empty user name, password or taker account, a
// password the store cannot give, and values the file would not give back as saved.
// Logging in with them would only bring the platform's refusal, or a login as somebody
// the user did not mean.
RunSettings LoadRunSettings(const std::filesystem::path& file, settings::PasswordStore& passwords);

}  // namespace velkor::cli
