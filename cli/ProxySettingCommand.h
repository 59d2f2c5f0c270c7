// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/SettingsCommand.h"

// The proxy in `velkor-grab settings`: `set 代理=URL` (also together with other keys),
// `proxy-password [--stdin]` and its lines in `show`. The key lives in the section 高级
// and is saved on its own, so it needs no account saved first.
namespace velkor::cli {

inline constexpr char kProxyAssignmentHead[] = "代理=";

// Checks and saves the URL, keeping the proxy user's password; says so on out.
[[nodiscard]] int SetProxy(std::string_view url, const SettingsCommandContext& context);

// Why the URL cannot be saved (UTF-8), or an empty text; for refusing before anything is saved.
[[nodiscard]] std::string ProxyRefusal(std::string_view url);

// Asks for the proxy user's password (as `settings password` does for the account's) and saves it.
[[nodiscard]] int ProxyPassword(const std::vector<std::string>& arguments, const SettingsCommandContext& context);

// "代理=URL" and "代理密码=(已保存)|(未设置)" lines, only when a proxy is set.
void ShowProxy(const SettingsCommandContext& context);

}  // namespace velkor::cli
