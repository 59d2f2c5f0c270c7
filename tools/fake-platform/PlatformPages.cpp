// SPDX-License-Identifier: MIT
#include "tools/fake-platform/PlatformPages.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

#include "platform/PlatformTimeZone.h"
#include "system/LocalTime.h"
#include "text/Encoding.h"

namespace velkor::fake::pages {

namespace {

// The page is assembled in UTF-8 under a gb2312 meta tag and only then converted as a whole to
// GBK. Callers therefore pass UTF-8 text, and every page leaves here as GBK bytes.
std::string Page(std::string_view title, std::string_view bodyUtf8) {
  std::string u;
  u += "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n<title>";
  u += title;
  u += "</title>\r\n</head>\r\n<body>\r\n";
  u += bodyUtf8;
  u += "\r\n</body>\r\n</html>\r\n";
  return text::Utf8ToGbk(u);
}

// The message shows in an alert, then the script goes back in history. It is inserted unescaped
// between single quotes, so it has to be text that fits inside a JavaScript string literal.
std::string AlertBack(std::string_view message) {
  return Page("维柯网", "<script language=\"javascript\">alert('" + std::string(message) +
                           "');history.back();</script>");
}

}  // namespace

std::string Throttle() {
  return Page("维柯网 - 提示",
              "<div class=\"tishi\">系统拒绝您的大量请求！您刷新过快，请稍后再刷新本页面。</div>");
}

// The account text is inserted unescaped. withLevel adds the level line as a second marker after
// the menu's marker.
std::string LoggedIn(std::string_view accountUtf8, bool withLevel) {
  std::string body = "<div class=\"menu\"><a href=\"k_renwu.asp?chuli=myrenwu&lei=?\">我的谷仓</a></div>\r\n";
  body += "<div class=\"user\">欢迎您，" + std::string(accountUtf8) + "</div>\r\n";
  if (withLevel) body += "<div class=\"level\">用户等级：三星会员 积分：168</div>\r\n";
  return Page("维柯网 - 会员中心", body);
}

std::string WrongName() { return AlertBack("用户名错误，请重新输入！"); }

std::string WrongPassword() { return AlertBack("密码错误！请重新输入！"); }

std::string LoginForm() {
  return Page("维柯网 - 会员登录",
              "<form name=\"login\" method=\"post\" action=\"k_shuazuan_lochuli.asp?chuli=login&urlfan=x\">\r\n"
              "用户名：<input type=\"text\" name=\"myname\" size=\"16\"><br>\r\n"
              "密&nbsp;&nbsp;码：<input type=\"password\" name=\"mypass\" size=\"16\"><br>\r\n"
              "<input type=\"image\" name=\"loginer\" src=\"images/login.gif\">\r\n"
              "</form>");
}

// The answer for a forgotten login is the login form itself, so it carries no marker of the
// logged-in page.
std::string NotLoggedIn() { return LoginForm(); }

// The client reads the time from the servertime('time=...') argument. timeText goes there as
// given, in the format LocalClockText produces.
std::string Clock(std::string_view timeText) {
  return Page("维柯网 - 北京时间",
              "<div id=\"shijian\"></div>\r\n<script language=\"javascript\">servertime('time=" +
                  std::string(timeText) + "');</script>");
}

// After the alert, the script moves to the my-tasks page instead of going back, as a taken task
// does.
std::string AcceptWon() {
  return Page("维柯网", "<script language=\"javascript\">alert('恭喜您，任务已经成功领取，请尽快完成任务！');"
                        "location.href='k_renwu.asp?chuli=myrenwu&lei=?';</script>");
}

std::string AcceptLost() { return AlertBack("对不起，此任务已经被别人接手了！"); }

std::string AcceptRefused() { return AlertBack("对不起，您的等级积分小于此任务要求的积分，不能接手此任务！"); }

std::string AcceptNoSuchTask() { return AlertBack("此任务不存在或者已经被发布人删除！"); }

std::string AcceptWrongTaker() { return AlertBack("您的接手小号不正确，请先绑定接手小号！"); }

// Like AcceptWon, this leads on to the my-tasks page after the alert.
std::string Paid() {
  return Page("维柯网", "<script language=\"javascript\">alert('您已经支付成功，必须立刻通知对方回本平台 确认发货 处理');"
                        "location.href='k_renwu.asp?chuli=myrenwu&lei=?';</script>");
}

std::string PaymentNotPossible() { return AlertBack("此任务不能确认支付，请刷新后再试！"); }

std::string NotFound() { return Page("维柯网 - 404", "<div>您访问的页面不存在。</div>"); }

std::string Maintenance() {
  return Page("维柯网 - 系统维护", "<div class=\"weihu\">网站正在升级维护，暂停服务，请稍后再访问。</div>");
}

std::string MyTasks(int area, const std::vector<PaymentButton>& buttons) {
  // Entry 0 is never picked, because only areas 1..3 index the table. Any other area gets a title
  // with an empty name rather than an out-of-range read.
  static constexpr const char* kAreaNames[] = {"", "淘宝互动区", "拍拍互动区", "百度互动区"};
  std::string body = "<div class=\"title\">我的任务 - ";
  body += (area >= 1 && area <= 3) ? kAreaNames[area] : "";
  body += "</div>\r\n<table class=\"myrenwu\">\r\n<tr><td>订单号</td><td>操作</td></tr>\r\n";
  // Each button writes its order number, id and address unescaped into the row and the
  // firmx('id','address') call the client looks for.
  for (const auto& b : buttons) {
    body += "<tr><td>" + b.orderNumber + "</td><td><input type=\"button\" value=\"确认支付\" onClick=\"firmx('" + b.id +
            "','" + b.address + "')\"></td></tr>\r\n";
  }
  body += "</table>";
  return Page("维柯网 - 我的任务", body);
}

std::string LocalClockText() {
  // The zone the program reads the clock page in, so that a machine kept in another zone
  // still shows the platform's time; the machine's own zone when that one is unknown.
  static const std::optional<platform::PlatformTimeZone> zone = platform::ChoosePlatformTimeZone().zone;
  // Flooring to whole seconds keeps the text's seconds from being rounded up past the current
  // second.
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  platform::LocalDateTime t;
  if (zone) {
    t = zone->ToLocal(now);
  } else {
    // std::tm counts years from 1900 and months from 0, hence the +1900 and +1 below.
    const std::tm tm = system::LocalCalendarTime(std::chrono::system_clock::to_time_t(now)).calendar;
    t = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }
  // Month, day and hour are written without padding, while minute and second are padded to two
  // digits. So 21 June 2010 at 9:05:00 comes out as "2010-6-21 9:05:00".
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) + " " +
         std::to_string(t.hour) + ":" + (t.minute < 10 ? "0" : "") + std::to_string(t.minute) + ":" +
         (t.second < 10 ? "0" : "") + std::to_string(t.second);
}

}  // namespace velkor::fake::pages
