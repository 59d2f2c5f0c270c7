// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <ostream>

#include "notify/Channel.h"
#include "settings/PasswordStore.h"

namespace velkor::cli {

// velkor-grab --test-notify: sends the test notification once through every channel of
// the section "通知" of settingsFile (secrets from the file, else from secrets when given)
// and says how it went in Chinese: on out when every channel took it (exit status 0), on
// err otherwise (1).
[[nodiscard]] int TestNotifyCommand(const std::filesystem::path& settingsFile, settings::PasswordStore* secrets,
                                    const notify::ChannelOptions& options, std::ostream& out, std::ostream& err);

}  // namespace velkor::cli
