// SPDX-License-Identifier: MIT
#pragma once

#include "notify/Channel.h"

namespace velkor::notify {

// A notification of the desktop's notification service (org.freedesktop.Notifications
// on the session bus), for desktops where no tray shows the balloon. A missing bus or
// service, or one that does not answer within the time-out, is refused at once: shown
// later, a desktop notification would only mislead.
class DesktopChannel final : public Channel {
 public:
  explicit DesktopChannel(ChannelOptions options);

  [[nodiscard]] std::string Name() const override { return "桌面通知"; }
  DeliveryResult Deliver(const Notification& notification, std::stop_token stop) override;

 private:
  ChannelOptions m_options;
};

}  // namespace velkor::notify
