// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>

#include "settings/PasswordStore.h"
#include "settings/ProxyRule.h"

namespace velkor::win {

// "网络设置...": the proxy (key 代理 of the section 高级) and its password in a modal
// dialog, as the Linux window's; a refused value is said in the status line and nothing
// is written. environmentProxy: what the environment would choose ("" when none).
// What the environment would choose for the platform at `platformUrl` ("host:port"), ""
// when none: the dialog's environmentProxy.
[[nodiscard]] std::string EnvironmentProxyFor(const std::string& platformUrl);

void ShowNetworkSettingsDialog(HWND owner, const std::filesystem::path& settingsFile,
                               settings::PasswordStore& secrets, const std::string& environmentProxy,
                               const std::function<void(const settings::ProxySetting&)>& saved);

}  // namespace velkor::win
