// SPDX-License-Identifier: MIT
#include "notify/DesktopChannel.h"
#include "notify/SystemDesktopChannel.h"

namespace velkor::notify {

// This build always makes the desktop channel from the options, so it never answers nullptr.
std::unique_ptr<Channel> MakeSystemDesktopChannel(const ChannelOptions& options) {
  return std::make_unique<DesktopChannel>(options);
}

}  // namespace velkor::notify
