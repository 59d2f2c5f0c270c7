// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "notify/Notification.h"

// An Internet mail message (RFC 5322 with MIME) for a notification: UTF-8 subject as
// encoded-words, a text/plain UTF-8 body in base64, CR LF line ends throughout.
namespace velkor::notify {

// The subject: "维柯抢任务：" and the kind's title, the order number for a task's notification.
[[nodiscard]] std::string MailSubject(const Notification& notification);
// The body: the sentence, then one line per known fact of the task, CR LF line ends.
[[nodiscard]] std::string MailBody(const Notification& notification);

// A header value as RFC 2047 encoded-words ("=?UTF-8?B?...?="), each at most 60
// characters and never splitting a character, joined by folding (CR LF and a space).
[[nodiscard]] std::string EncodedWords(std::string_view utf8);

// The date in RFC 5322 form, in local time with its offset: "Tue, 07 May 2024 14:03:09 +0800".
[[nodiscard]] std::string MailDate(std::chrono::system_clock::time_point when);

struct MailHeaderFields {
  std::string from;             // an address
  std::vector<std::string> to;  // addresses
  std::chrono::system_clock::time_point date;
  std::string messageId;  // without the angle brackets
};

// The whole message, ready for the SMTP DATA phase.
[[nodiscard]] std::string BuildMailMessage(const Notification& notification, const MailHeaderFields& fields);

}  // namespace velkor::notify
