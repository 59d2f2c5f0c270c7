// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The platform's pages other than the list pages, as GBK bytes. Each carries the markers
// that the client looks for, and nothing that it would
// mistake for another marker.
namespace velkor::fake::pages {

[[nodiscard]] std::string Throttle();                       // "系统拒绝您的大量请求" + "您刷新过快"
[[nodiscard]] std::string LoggedIn(std::string_view accountUtf8, bool withLevel);  // "我的谷仓" (+ "用户等级")
[[nodiscard]] std::string WrongName();                      // "用户名错误"
[[nodiscard]] std::string WrongPassword();                  // "密码错误！"
[[nodiscard]] std::string LoginForm();                      // the login page of the web view
[[nodiscard]] std::string NotLoggedIn();                    // no marker: the platform forgot the login
[[nodiscard]] std::string Clock(std::string_view timeText);  // ... time=<timeText>') ...
[[nodiscard]] std::string AcceptWon();                      // "任务已经成功领取"
[[nodiscard]] std::string AcceptLost();                     // no marker
[[nodiscard]] std::string AcceptRefused();                  // alert('…您的等级积分小于…')
[[nodiscard]] std::string AcceptNoSuchTask();               // no marker
[[nodiscard]] std::string AcceptWrongTaker();               // no marker
[[nodiscard]] std::string Paid();                           // "您已经支付成功，必须立刻通知对方回本平台 确认发货 处理"
[[nodiscard]] std::string PaymentNotPossible();             // no marker
[[nodiscard]] std::string NotFound();
[[nodiscard]] std::string Maintenance();                    // no marker of any step: "down for maintenance"

// One payment button of the my-tasks page.
struct PaymentButton {
  std::string orderNumber;   // UTF-8
  std::string id;            // first firmx argument
  std::string address;       // last firmx argument: the confirmation address relative to /platform/
};
// The my-tasks page of an area (1..3) with one onClick="firmx('id','address')" button per entry.
[[nodiscard]] std::string MyTasks(int area, const std::vector<PaymentButton>& buttons);

// The platform's local time (in its zone, as the program reads it) as the clock page
// writes it: "2010-6-21 9:05:00".
[[nodiscard]] std::string LocalClockText();

}  // namespace velkor::fake::pages
