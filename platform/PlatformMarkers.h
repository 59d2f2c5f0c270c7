// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace velkor::platform {

// The texts by which the platform's answers are recognised, as GBK bytes. Each is
// looked for as a plain substring, letter case respected.
struct PlatformMarkers {
  std::string loggedIn;           // "我的谷仓": the page of a logged-in user
  std::string userLevel;          // "用户等级": shown on the logged-in page; needed before work starts
  std::string wrongUserName;      // "用户名错误"
  std::string wrongPassword;      // "密码错误"
  std::string wrongPasswordBang;  // "密码错误！": picks the password message
  std::string throttleRefused;    // "系统拒绝您的大量请求"
  std::string throttleTooFast;    // "您刷新过快"
};

[[nodiscard]] const PlatformMarkers& Markers();

// The platform's throttle page holds both of its texts; one alone is not a throttle.
[[nodiscard]] bool IsThrottled(std::string_view page);

}  // namespace velkor::platform
