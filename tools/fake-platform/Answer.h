// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
struct Response;
}

namespace velkor::fake {

// One answer of the platform, scripted or its own.
struct Answer {
  int status = 200;
  std::string body;                        // bytes as sent
  std::vector<std::string> headerLines;    // extra response header lines, e.g. "Set-Cookie: a=b; path=/platform/"
                                           // (a Content-Type line replaces the default "text/html; charset=gb2312")
  std::chrono::milliseconds delay{0};      // wait before answering (cut short when the platform stops)
  bool closeWithoutAnswer = false;         // close the connection: the client gets an empty answer

  static Answer Throttle();                // the throttle page ("系统拒绝您的大量请求" and "您刷新过快")
  static Answer Html(std::string_view utf8Page, int status = 200);  // body converted to GBK
  static Answer Empty();                   // closeWithoutAnswer
  static Answer LoggedIn(bool withLevel = true);  // "我的谷仓" (+ "用户等级"); no cookie
  static Answer WrongName();               // "用户名错误"
  static Answer WrongPassword();           // "密码错误！"
  static Answer Won();                     // "任务已经成功领取"
  static Answer Lost();                    // another page, no marker
  static Answer Refused();                 // alert('…您的等级积分小于…')
  static Answer Paid();                    // "您已经支付成功，必须立刻通知对方回本平台 确认发货 处理"

  // Its Content-Type: the header line's value, or "text/html; charset=gb2312".
  [[nodiscard]] std::string ContentType() const;
};

// Fills httplib's response with the answer (status, headers, body); httplib frames it.
void ApplyAnswer(const Answer& answer, httplib::Response& res);

// The answer's head as raw bytes, for answers written by hand: the status line, the
// Content-Type, the other header lines, then `framingLines` (each ending in CR LF, e.g.
// "Content-Length: 10\r\n") and the blank line.
[[nodiscard]] std::string RawHead(const Answer& answer, std::string_view framingLines);

// "OK", "Found", "Service Unavailable", ...; "Status" for a code without a known phrase.
[[nodiscard]] std::string_view ReasonPhrase(int status);

}  // namespace velkor::fake
