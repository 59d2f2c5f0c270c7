// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "notify/Channel.h"

namespace velkor::notify {

struct MailAccount {
  std::string serverUrl;  // smtp://host[:port] (STARTTLS) or smtps://host[:port] (TLS from the start)
  std::string user;       // the login; also the sender when it is an address
  std::string password;
  std::vector<std::string> recipients;
};

// The notification as a mail (BuildMailMessage), sent with libcurl's SMTP: always
// encrypted (an smtp:// server that offers no STARTTLS gets nothing, the password least
// of all), logged in when a user is set. The sender is the user when it is an address,
// else the first recipient.
class MailChannel final : public Channel {
 public:
  MailChannel(MailAccount account, ChannelOptions options);
  ~MailChannel() override;

  [[nodiscard]] std::string Name() const override { return "邮件"; }
  DeliveryResult Deliver(const Notification& notification, std::stop_token stop) override;

 private:
  MailAccount m_account;
  ChannelOptions m_options;
};

// Whether url is an smtp:// or smtps:// URL (scheme in any letter case) with a host.
[[nodiscard]] bool IsMailServerUrl(std::string_view url);
// A plain address "local@domain": no spaces, angle brackets, quotes, commas or control characters.
[[nodiscard]] bool IsMailAddress(std::string_view address);
// The addresses of a list separated by commas, semicolons or white space.
[[nodiscard]] std::vector<std::string> ParseRecipients(std::string_view list);

}  // namespace velkor::notify
