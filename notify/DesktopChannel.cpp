// SPDX-License-Identifier: MIT
#include "notify/DesktopChannel.h"

#include <utility>

#include "notify/DesktopNotice.h"

namespace velkor::notify {
namespace {

// Only Test and Reachable notices are shown at normal urgency; every other kind is critical.
bool IsUrgent(NotificationKind kind) { return kind != NotificationKind::Test && kind != NotificationKind::Reachable; }

}  // namespace

DesktopChannel::DesktopChannel(ChannelOptions options) : m_options(std::move(options)) {}

DeliveryResult DesktopChannel::Deliver(const Notification& notification, std::stop_token stop) {
  DesktopNotice notice;
  // The summary is the program's name, a full-width colon, then the kind's title. The text goes in
  // unchanged as the body; ShowDesktopNotice does the escaping.
  notice.summary = kDesktopAppName + std::string("：") + std::string(Title(notification.kind));
  notice.body = notification.text;
  notice.urgent = IsUrgent(notification.kind);
  // The notice id is dropped and only the result is kept.
  return ShowDesktopNotice(notice, m_options, std::move(stop)).result;
}

}  // namespace velkor::notify
