// SPDX-License-Identifier: MIT
#include "notify/Channels.h"

#include "notify/MailChannel.h"
#include "notify/SystemDesktopChannel.h"
#include "notify/WebhookChannel.h"

namespace velkor::notify {

// Channels are built in a fixed order (webhook, mail, desktop), each only when its setting is
// present, so empty settings give an empty vector. Recipient addresses are only split here; a bad
// address is caught later, when Deliver refuses it.
std::vector<std::unique_ptr<Channel>> MakeChannels(const NotifySettings& settings, const ChannelOptions& options) {
  std::vector<std::unique_ptr<Channel>> channels;
  if (!settings.webhookUrl.empty()) {
    channels.push_back(std::make_unique<WebhookChannel>(settings.webhookUrl, settings.webhookHeader, options));
  }
  if (!settings.mailServer.empty()) {
    channels.push_back(
        std::make_unique<MailChannel>(MailAccount{settings.mailServer, settings.mailUser, settings.mailPassword,
                                                  ParseRecipients(settings.mailRecipients)},
                                      options));
  }
  if (settings.desktop) {
    // A null result of MakeSystemDesktopChannel is skipped, so a checked desktop box can still
    // leave no desktop channel.
    if (std::unique_ptr<Channel> desktop = MakeSystemDesktopChannel(options)) channels.push_back(std::move(desktop));
  }
  return channels;
}

std::unique_ptr<Notifier> MakeNotifier(const NotifySettings& settings, FailureReport report,
                                       const ChannelOptions& channelOptions, const NotifierOptions& notifierOptions) {
  // The channel vector and the report are moved into the notifier.
  return std::make_unique<Notifier>(MakeChannels(settings, channelOptions), std::move(report), notifierOptions);
}

}  // namespace velkor::notify
