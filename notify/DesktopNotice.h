// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

#include "notify/Channel.h"

// One notification of the desktop's notification service (org.freedesktop.Notifications on
// the session bus): shown, replaced or closed. Every step is bounded by the options' bus
// time-out and ends early once stop is requested; nothing here starts a bus or a service.
namespace velkor::notify {

// The name the program's notices carry.
inline constexpr char kDesktopAppName[] = "维柯抢任务";

struct DesktopNotice {
  std::string summary;   // UTF-8
  std::string body;      // UTF-8, plain text: escaped where the service reads markup
  std::string icon;      // an icon name of the theme ("dialog-information"), or empty
  bool urgent = false;   // critical urgency instead of normal
  int expireMs = -1;     // how long the service shows it; -1: the service's own time
  std::uint32_t replaces = 0;  // a notice of ours still shown that this one takes the place of
};

struct DesktopNoticeResult {
  DeliveryResult result;
  std::uint32_t id = 0;  // the service's id of the notice shown; 0 when none was
};

// Shows the notice, under the program's name and desktop entry.
[[nodiscard]] DesktopNoticeResult ShowDesktopNotice(const DesktopNotice& notice, const ChannelOptions& options,
                                                    std::stop_token stop);

// Takes a notice shown before off the screen. A notice already gone is no failure.
[[nodiscard]] DeliveryResult CloseDesktopNotice(std::uint32_t id, const ChannelOptions& options,
                                                std::stop_token stop);

}  // namespace velkor::notify
