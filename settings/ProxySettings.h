// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "settings/PasswordStore.h"
#include "settings/ProxyRule.h"

// The proxy of the settings file: key "代理" of the section "高级" (beside "保存配置", which
// it never touches), "http://host:port", "socks5://host:port" or "socks5h://host:port"
// (names resolved by the proxy), optionally with a user: "http://alice@host:port". The
// user's password goes into the desktop's secret store when one takes it, else into the
// key "代理密码" of the file (kept 0600). Empty: no proxy of the program's own; the
// environment decides (settings/ProxyRule.h).
namespace velkor::settings {

inline constexpr char kProxyKeyUtf8[] = "代理";

// Why the text cannot be the setting 代理 (Chinese, UTF-8), or nothing when it can.
[[nodiscard]] std::optional<std::string> CheckProxyUrl(std::string_view url);

// The user in the setting's URL, empty without one.
[[nodiscard]] std::string ProxyUser(std::string_view url);

// As the file holds it; a password missing from the file comes from the store when one
// is given and answers. Texts are UTF-8.
[[nodiscard]] ProxySetting LoadProxySetting(const std::filesystem::path& file, PasswordStore* store);

struct [[nodiscard]] ProxySaveResult {
  bool ok = false;
  std::string error;            // Chinese, UTF-8: the refused value or the file's failure
  bool passwordInFile = false;  // no store took the password: the file holds it

  explicit operator bool() const { return ok; }
};

// Checks, keeps the password in the store when it takes it, then writes the two keys at
// once and atomically; nothing is written when the check fails. A URL without a user
// keeps no password.
ProxySaveResult SaveProxySetting(const std::filesystem::path& file, const ProxySetting& setting,
                                 PasswordStore& store);

// The desktop's secret store for the proxy's password: a schema of its own, so it never
// meets the account password or the notification secrets.
[[nodiscard]] std::unique_ptr<PasswordStore> MakeProxySecretStore();

}  // namespace velkor::settings
