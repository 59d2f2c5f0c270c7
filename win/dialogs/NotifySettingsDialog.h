// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>

#include "notify/Channel.h"
#include "notify/NotifySettings.h"
#include "settings/PasswordStore.h"

namespace velkor::win {

// "通知设置...": the section "通知" of the settings file in a modal dialog, as the Linux
// window's: "保存" checks and writes it (secrets into the password store when it takes
// them) and calls `saved`; "发送测试通知" sends a test through the channels as the fields
// hold them, on a thread of its own, and says the outcome in the dialog's status line.
void ShowNotifySettingsDialog(HWND owner, const std::filesystem::path& settingsFile,
                              settings::PasswordStore& secrets,
                              const std::function<void(const notify::NotifySettings&)>& saved,
                              notify::ChannelOptions channelOptions = {});

}  // namespace velkor::win
