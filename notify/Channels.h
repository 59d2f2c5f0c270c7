// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

#include "notify/Channel.h"
#include "notify/Notifier.h"
#include "notify/NotifySettings.h"

namespace velkor::notify {

// The channels the settings ask for: the webhook when its URL is set, the mail when its
// server is set, the desktop notification when it is checked.
[[nodiscard]] std::vector<std::unique_ptr<Channel>> MakeChannels(const NotifySettings& settings,
                                                                 const ChannelOptions& options = {});

// A notifier over those channels; one without channels takes posts and does nothing.
[[nodiscard]] std::unique_ptr<Notifier> MakeNotifier(const NotifySettings& settings, FailureReport report,
                                                     const ChannelOptions& channelOptions = {},
                                                     const NotifierOptions& notifierOptions = {});

}  // namespace velkor::notify
