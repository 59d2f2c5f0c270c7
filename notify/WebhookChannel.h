// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "notify/Channel.h"

namespace velkor::notify {

// An HTTP POST of the notification's JSON (ToJson) to the user's URL, with an optional
// extra header line (a token). Any 2xx answer is a delivery; 408, 429 and 5xx are tried
// again later, other answers are refused. Redirects are not followed.
class WebhookChannel final : public Channel {
 public:
  // url: http:// or https:// only; headerLine: "Name: value" or empty.
  WebhookChannel(std::string url, std::string headerLine, ChannelOptions options);
  ~WebhookChannel() override;

  [[nodiscard]] std::string Name() const override { return "Webhook"; }
  DeliveryResult Deliver(const Notification& notification, std::stop_token stop) override;

 private:
  std::string m_url;
  std::string m_headerLine;
  ChannelOptions m_options;
};

// Whether url is an http:// or https:// URL (scheme in any letter case) with a host.
[[nodiscard]] bool IsWebhookUrl(std::string_view url);
// Whether line is one header line "Name: value": a token name, a colon, no CR or LF.
[[nodiscard]] bool IsHeaderLine(std::string_view line);

}  // namespace velkor::notify
