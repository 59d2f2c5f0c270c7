// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "settings/PasswordStore.h"

// The section "通知" of the settings file (GBK, CR LF, beside "保存配置", which it never
// touches). Texts here are UTF-8; the file holds them in GBK, so a character GBK lacks is
// refused when saving. The two secrets (the webhook's header line, which carries a token,
// and the mail password) go into the desktop's secret store when one takes them; only
// without one do they stay in the file, which is kept 0600.
namespace velkor::notify {

struct NotifySettings {
  std::string webhookUrl;      // "Webhook": http:// or https://, empty for none
  std::string webhookHeader;   // "Webhook头": one header line "Name: value" (secret)
  std::string mailServer;      // "邮件服务器": smtp:// (STARTTLS) or smtps://, empty for none
  std::string mailUser;        // "邮件用户": the login, and the sender when it is an address
  std::string mailPassword;    // "邮件密码" (secret)
  std::string mailRecipients;  // "邮件收件人": addresses separated by commas
  bool desktop = false;        // "桌面通知": "真" or "假"
  int unreachableMinutes = 5;  // "失联分钟": platform silent this long before the user is told

  bool operator==(const NotifySettings&) const = default;
};

inline constexpr int kDefaultUnreachableMinutes = 5;
inline constexpr int kMostUnreachableMinutes = 24 * 60;

// The section as the file holds it: a missing file or section gives the defaults (no
// channel, 5 minutes); a secret missing from the file comes from the store when one is
// given and answers.
[[nodiscard]] NotifySettings LoadNotifySettings(const std::filesystem::path& file);
[[nodiscard]] NotifySettings LoadNotifySettings(const std::filesystem::path& file, settings::PasswordStore& store);

// Why the settings cannot be saved or used, in Chinese naming the field; nothing when they can.
[[nodiscard]] std::optional<std::string> CheckNotifySettings(const NotifySettings& settings);

struct [[nodiscard]] NotifySaveResult {
  bool ok = false;
  std::string error;           // Chinese, naming the field or giving the file's failure
  bool secretsInFile = false;  // a secret had to go into the file (no store took it)

  explicit operator bool() const { return ok; }
};

// Checks, keeps the secrets in the store when it takes them, then writes the section's
// keys at once and atomically; nothing is written when a check fails.
NotifySaveResult SaveNotifySettings(const std::filesystem::path& file, const NotifySettings& settings,
                                    settings::PasswordStore& store);

// The desktop's secret store for the notification secrets: a schema of their own, so they
// never meet the account password.
[[nodiscard]] std::unique_ptr<settings::PasswordStore> MakeNotifySecretStore();

}  // namespace velkor::notify
