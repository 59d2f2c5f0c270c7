// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "notify/Channel.h"

namespace velkor::notify {

// The desktop notification channel of this system: the desktop's notification service on
// Linux (DesktopChannel); none on Windows, where the window's tray balloon tells the
// user and the headless runner has no desktop to tell. nullptr when there is none.
[[nodiscard]] std::unique_ptr<Channel> MakeSystemDesktopChannel(const ChannelOptions& options);

}  // namespace velkor::notify
