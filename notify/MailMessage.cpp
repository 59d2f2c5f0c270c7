// SPDX-License-Identifier: MIT
#include "notify/MailMessage.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "notify/Utf8Text.h"
#include "system/LocalTime.h"

namespace velkor::notify {
namespace {

// 36 bytes make 48 base64 characters: with "=?UTF-8?B?" and "?=" a word of 60, so
// "Subject: " and one word stay well inside the 76 columns RFC 2047 asks for.
constexpr std::size_t kWordBytes = 36;
// This is the width of each base64 line of the body.
constexpr std::size_t kBodyColumns = 76;

// RFC 4648 base64 with padding, no line breaks.
std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  // Four characters per started three bytes: for example, 4 bytes reserve 8.
  encoded.reserve((bytes.size() + 2) / 3 * 4);
  const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form a 24-bit group, read out as four 6-bit indices from the top.
    const unsigned group = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) encoded.push_back(kAlphabet[(group >> shift) & 0x3F]);
  }
  // One byte left gives two characters and "=="; two bytes give three and "=". For example, "M"
  // gives "TQ==" and "Ma" gives "TWE=".
  if (const std::size_t left = bytes.size() - i; left > 0) {
    const unsigned group = (byte(i) << 16) | (left == 2 ? byte(i + 1) << 8 : 0);
    encoded.push_back(kAlphabet[(group >> 18) & 0x3F]);
    encoded.push_back(kAlphabet[(group >> 12) & 0x3F]);
    encoded.push_back(left == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=');
    encoded.push_back('=');
  }
  return encoded;
}

// Where a UTF-8 text may be cut at or before limit without splitting a character.
std::size_t CharacterBoundary(std::string_view text, std::size_t limit) {
  if (limit >= text.size()) return text.size();
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

// The order number is added only when a task is present and its number is not empty.
std::string MailSubject(const Notification& notification) {
  std::string subject = "维柯抢任务：" + std::string(Title(notification.kind));
  if (notification.task && !notification.task->orderNumber.empty()) {
    subject += " 订单号 " + notification.task->orderNumber;
  }
  return subject;
}

// Lines end in CRLF. The task facts follow after a blank line, and the time line is added only
// when reactionMs is set.
std::string MailBody(const Notification& notification) {
  std::string body = notification.text + "\r\n";
  if (notification.task) {
    const TaskFacts& task = *notification.task;
    body += "\r\n订单号：" + task.orderNumber + "\r\n";
    body += "发布人：" + task.publisher + "\r\n";
    body += "担保金：" + task.deposit + " 元\r\n";
    body += "发布时间：" + task.publishTime + "\r\n";
  }
  if (notification.reactionMs) body += "用时：" + std::to_string(*notification.reactionMs) + " 毫秒\r\n";
  return body;
}

std::string EncodedWords(std::string_view utf8) {
  const std::string valid = ValidUtf8(utf8);
  std::string_view rest = valid;
  std::string words;
  do {
    std::size_t take = CharacterBoundary(rest, kWordBytes);
    if (take == 0) take = rest.size();  // cannot happen with valid UTF-8 and 36 bytes
    if (!words.empty()) words += "\r\n ";
    words += "=?UTF-8?B?" + Base64(rest.substr(0, take)) + "?=";
    rest.remove_prefix(take);
  } while (!rest.empty());
  return words;
}

// The day and month names are fixed English, whatever the locale. The offset is in minutes: for
// example, +28800 s gives 480, written "+0800", and -12600 s gives "-0330".
std::string MailDate(std::chrono::system_clock::time_point when) {
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const system::LocalTime localTime = system::LocalCalendarTime(seconds);
  const std::tm& local = localTime.calendar;
  const long offsetMinutes = localTime.utcOffsetSeconds / 60;
  const long absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday % 7],
                local.tm_mday, kMonths[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min,
                local.tm_sec, offsetMinutes < 0 ? '-' : '+', absolute / 60, absolute % 60);
  return text;
}

std::string BuildMailMessage(const Notification& notification, const MailHeaderFields& fields) {
  // Each address after the first is folded onto a continuation line.
  std::string to;
  for (const std::string& address : fields.to) {
    if (!to.empty()) to += ",\r\n ";
    to += address;
  }
  std::string message;
  message += "Date: " + MailDate(fields.date) + "\r\n";
  message += "From: " + fields.from + "\r\n";
  message += "To: " + to + "\r\n";
  message += "Subject: " + EncodedWords(MailSubject(notification)) + "\r\n";
  message += "Message-ID: <" + fields.messageId + ">\r\n";
  message += "MIME-Version: 1.0\r\n";
  message += "Content-Type: text/plain; charset=UTF-8\r\n";
  message += "Content-Transfer-Encoding: base64\r\n";
  // The empty line ends the header block.
  message += "\r\n";
  const std::string body = Base64(ValidUtf8(MailBody(notification)));
  // The whole body is encoded once, then cut into 76-character lines, each ending in CRLF; the
  // last line may be shorter.
  for (std::size_t at = 0; at < body.size(); at += kBodyColumns) message += body.substr(at, kBodyColumns) + "\r\n";
  return message;
}

}  // namespace velkor::notify
