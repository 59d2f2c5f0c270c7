// SPDX-License-Identifier: MIT
#include "notify/MailMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "SystemDecoding.h"
#include "support/ProcessTimeZone.h"

namespace velkor::notify {
namespace {

using namespace std::chrono_literals;

// Splits on CRLF and drops any text after the last CRLF, which is why callers append "\r\n" to
// text that may lack one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

// Decodes a header value made of encoded-words, checking the form of each.
std::string DecodeWords(const std::string& value) {
  std::string decoded;
  // Matches only UTF-8 B-encoded words. Any other charset or Q encoding leaves count at zero and
  // fails the check below.
  static const std::regex word(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]+)\?=)");
  std::size_t count = 0;
  for (auto it = std::sregex_iterator(value.begin(), value.end(), word); it != std::sregex_iterator(); ++it) {
    EXPECT_LE(it->length(), 75) << "an encoded-word longer than RFC 2047 allows";
    const std::string part = Base64Decoded((*it)[1]);
    // Each word must decode to whole UTF-8 characters on its own, which catches a multi-byte
    // character split across two words.
    EXPECT_TRUE(IsValidUtf8(part)) << "a character was split";
    decoded += part;
    ++count;
  }
  EXPECT_GT(count, 0u);
  return decoded;
}

TEST(MailMessage, LongChineseSubjectsBecomeEncodedWordsThatNeverSplitACharacter) {
  // The third subject mixes 40 ASCII bytes, 3- and 4-byte characters, then 100 more bytes, forcing
  // several words whose boundaries fall near multi-byte characters.
  for (const std::string& subject : {std::string("短"), std::string("维柯抢任务：抢到任务 订单号 A1001"),
                                     std::string(40, 'x') + "中文字符𝄞😀" + std::string(100, 'y') + "结尾"}) {
    const std::string words = EncodedWords(subject);
    for (const std::string& line : Lines(words + "\r\n")) EXPECT_LE(line.size(), 76u) << line;
    EXPECT_EQ(DecodeWords(words), subject);
  }
}

TEST(MailMessage, IsAWellFormedMimeMessageWithABase64Body) {
  const Notification won = MakeWon(TaskFacts{"A1001", "张三", "12.50", "2024-5-3 12:00:01"}, 183ms);
  const std::string message = BuildMailMessage(
      won,
      MailHeaderFields{
          "me@example.com", {"a@example.com", "b@example.org"}, std::chrono::system_clock::now(), "id1@example.com"});
  // Every LF must be preceded by CR, since SMTP lines end in CRLF.
  for (std::size_t at = 0; (at = message.find('\n', at)) != std::string::npos; ++at) {
    ASSERT_EQ(message[at - 1], '\r') << "a bare LF at " << at;
  }
  const std::size_t split = message.find("\r\n\r\n");
  ASSERT_NE(split, std::string::npos);
  // head keeps the CRLF that ends the last header so that Lines returns that header too, and body
  // starts after the blank line.
  const std::string head = message.substr(0, split + 2);
  const std::string body = message.substr(split + 4);
  // 78 characters is the recommended header line length in RFC 5322.
  for (const std::string& line : Lines(head)) EXPECT_LE(line.size(), 78u) << line;
  EXPECT_NE(head.find("\r\nFrom: me@example.com\r\n"), std::string::npos);
  // The second recipient sits on a folded continuation line that starts with a space.
  EXPECT_NE(head.find("\r\nTo: a@example.com,\r\n b@example.org\r\n"), std::string::npos);
  EXPECT_NE(head.find("\r\nMessage-ID: <id1@example.com>\r\n"), std::string::npos);
  EXPECT_NE(head.find("\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                      "Content-Transfer-Encoding: base64\r\n"),
            std::string::npos);
  // Without the multiline flag, ^ anchors only at the start of head, so Date must be the first
  // header.
  EXPECT_TRUE(std::regex_search(
      head,
      std::regex(
          R"(^Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d [+-]\d{4}\r\n)")))
      << head;
  const std::size_t subjectAt = head.find("\r\nSubject: ");
  ASSERT_NE(subjectAt, std::string::npos);
  // Starts past the CRLF before "Subject:" and keeps going while the next line begins with a
  // space. The extracted text keeps the "Subject: " prefix, which DecodeWords ignores because it
  // only reads encoded-words.
  std::size_t subjectEnd = subjectAt + 2;
  while ((subjectEnd = head.find("\r\n", subjectEnd)) != std::string::npos && head[subjectEnd + 2] == ' ') {
    subjectEnd += 2;  // a folded line goes on
  }
  EXPECT_EQ(DecodeWords(head.substr(subjectAt, subjectEnd - subjectAt)), "维柯抢任务：抢到任务 订单号 A1001");

  std::string base64;
  // The base64 body is wrapped at 76 characters per line, and the lines are joined again before
  // decoding.
  for (const std::string& line : Lines(body)) {
    EXPECT_LE(line.size(), 76u);
    base64 += line;
  }
  EXPECT_EQ(Base64Decoded(base64),
            won.text +
                "\r\n\r\n订单号：A1001\r\n发布人：张三\r\n担保金：12.50 元\r\n发布时间：2024-5-3 12:00:01\r\n"
                "用时：183 毫秒\r\n");
}

TEST(MailMessage, DateIsInRfc5322FormWithTheLocalOffset) {
  struct Case {
    const char* zone;
    std::time_t when;
    const char* date;
  };
  // Zones are POSIX TZ strings, whose sign is the reverse of the offset. For 1714973589, which is
  // 05:33:09 UTC, CST-8 gives 13:33:09 +0800, and NST+3:30 gives 02:03:09 -0330.
  const Case cases[] = {
      {"UTC0", 0, "Thu, 01 Jan 1970 00:00:00 +0000"},
      {"CST-8", 1714973589, "Mon, 06 May 2024 13:33:09 +0800"},
      {"NST+3:30", 1714973589, "Mon, 06 May 2024 02:03:09 -0330"},
  };
  for (const Case& c : cases) {
    velkor::testing::SetProcessTimeZone(c.zone);
    EXPECT_EQ(MailDate(std::chrono::system_clock::from_time_t(c.when)), c.date) << c.zone;
  }
  // Restores the process's time zone so later tests are not run in the last zone set here.
  velkor::testing::SetProcessTimeZone(nullptr);
}

}  // namespace
}  // namespace velkor::notify
