// SPDX-License-Identifier: MIT
#pragma once

#include <stop_token>
#include <string>

#include "notify/Channel.h"
#include "notify/NotifySettings.h"

namespace velkor::notify {

struct [[nodiscard]] TestNotificationResult {
  bool ok = false;
  std::string message;  // Chinese: which channels took it, or what went wrong with each

  explicit operator bool() const { return ok; }
};

// Sends the test notification once through every channel the settings ask for, one after
// the other on the calling thread, without retrying: the answer of the button
// "发送测试通知" and of the runner's --test-notify. Returns within the channels'
// time-outs, or soon after stop is requested.
TestNotificationResult SendTestNotification(const NotifySettings& settings, const ChannelOptions& options = {},
                                            std::stop_token stop = {});

}  // namespace velkor::notify
