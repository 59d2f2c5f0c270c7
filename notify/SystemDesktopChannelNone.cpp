// SPDX-License-Identifier: MIT
#include "notify/SystemDesktopChannel.h"

namespace velkor::notify {

std::unique_ptr<Channel> MakeSystemDesktopChannel(const ChannelOptions&) { return nullptr; }

}  // namespace velkor::notify
