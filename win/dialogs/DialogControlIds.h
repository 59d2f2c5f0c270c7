// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

// The controls of the dialogs made in code, by id ("保存" is IDOK, "取消" IDCANCEL), so that
// tests and the window find them as the Linux window's tests find widgets by object name.
namespace velkor::win::dialog_ids {

// "通知设置"
inline constexpr int kWebhook = 1001;         // 编辑框_Webhook
inline constexpr int kWebhookHeader = 1002;   // 编辑框_Webhook头
inline constexpr int kMailServer = 1003;      // 编辑框_邮件服务器
inline constexpr int kMailUser = 1004;        // 编辑框_邮件用户
inline constexpr int kMailPassword = 1005;    // 编辑框_邮件密码
inline constexpr int kMailRecipients = 1006;  // 编辑框_邮件收件人
inline constexpr int kDesktop = 1007;         // 选择框_桌面通知
inline constexpr int kUnreachableMinutes = 1008;  // 数值框_失联分钟 (the edit; its arrows follow)
inline constexpr int kUnreachableArrows = 1009;
inline constexpr int kSendTest = 1010;     // 按钮_发送测试通知
inline constexpr int kNotifyStatus = 1011;  // 标签_通知状态

// "网络设置"
inline constexpr int kProxy = 1101;          // 编辑框_代理
inline constexpr int kProxyPassword = 1102;  // 编辑框_代理密码
inline constexpr int kNetworkNote = 1103;    // 标签_网络设置说明
inline constexpr int kNetworkStatus = 1104;  // 标签_网络设置状态

// "运行统计": the value of figure i of kStatisticsFigures (win/dialogs/StatisticsFigures.h).
inline constexpr int kFirstStatisticsFigure = 2000;

}  // namespace velkor::win::dialog_ids
