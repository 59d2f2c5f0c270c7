// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

#include "settings/ProxyRule.h"

#include "notify/Notification.h"

namespace velkor::notify {

// How one delivery ended.
struct [[nodiscard]] DeliveryResult {
  enum class Outcome {
    Delivered,
    RetryLater,  // the receiver may take it later (no connection, time-out, busy, 5xx)
    Refused,     // trying again cannot help (bad address, login refused, 4xx, no notification service)
    Stopped,     // the notifier is shutting down
  };
  Outcome outcome = Outcome::Refused;
  std::string error;  // Chinese, without any secret; empty when delivered

  explicit operator bool() const { return outcome == Outcome::Delivered; }

  static DeliveryResult Delivered() { return {Outcome::Delivered, {}}; }
};

// Bounds and test hooks shared by the channels.
struct ChannelOptions {
  std::chrono::milliseconds connectTimeout{10000};
  std::chrono::milliseconds totalTimeout{30000};  // one whole exchange, webhook or mail
  std::chrono::milliseconds busTimeout{5000};     // each step of a desktop notification
  // Certificate authorities for https:// and TLS mail (a PEM file); empty: the system's.
  std::string caInfoFile;
  // The D-Bus bus of desktop notifications; empty: the user's session bus (never started).
  std::string sessionBusAddress;
  // The proxy of a webhook or mail server's URL, by the program's rule (the setting 代理,
  // then the environment); empty: the environment alone, as curl reads it.
  std::function<settings::ProxyRoute(const std::string& url)> proxyFor;
};

// One way of telling the user. Deliver is called from one thread at a time and returns
// within the channel's time-outs, or promptly once stop is requested.
class Channel {
 public:
  virtual ~Channel() = default;
  // The channel's name in reports: "Webhook", "邮件", "桌面通知".
  [[nodiscard]] virtual std::string Name() const = 0;
  virtual DeliveryResult Deliver(const Notification& notification, std::stop_token stop) = 0;
};

}  // namespace velkor::notify
