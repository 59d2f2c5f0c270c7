// SPDX-License-Identifier: MIT
#include "notify/MailChannel.h"

#include <string.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <utility>

#include "notify/CurlTransfer.h"
#include "notify/MailMessage.h"
#include "system/WipeMemory.h"

namespace velkor::notify {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

struct Upload {
  std::string_view bytes;
  std::size_t sent = 0;
};

// This is libcurl's read callback. It copies up to size*count bytes from where the last call
// stopped, and returns 0 once all bytes are sent, which ends the upload. The Upload must outlive
// the transfer.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  const std::size_t n = std::min(size * count, upload->bytes.size() - upload->sent);
  std::copy_n(upload->bytes.data() + upload->sent, n, buffer);
  upload->sent += n;
  return n;
}

// The id is the clock's tick count in hex, a dot, then two random 32-bit values as eight hex
// digits each, then the sender's domain. The most is 16+1+16 characters plus the terminator, so 40
// bytes suffice. A sender without '@' gets the domain "velkor.invalid".
std::string NewMessageId(const std::string& from) {
  std::random_device random;
  char unique[40];
  std::snprintf(unique, sizeof unique, "%llx.%08x%08x",
                static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count()), random(),
                random());
  const std::size_t at = from.rfind('@');
  return std::string(unique) + "@" + (at == std::string::npos ? std::string("velkor.invalid") : from.substr(at + 1));
}

}  // namespace

bool IsMailServerUrl(std::string_view url) {
  std::string_view rest;
  if (StartsWithNoCase(url, "smtp://")) {
    rest = url.substr(7);
  } else if (StartsWithNoCase(url, "smtps://")) {
    rest = url.substr(8);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;
  return std::none_of(url.begin(), url.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

bool IsMailAddress(std::string_view address) {
  const std::size_t at = address.rfind('@');
  // The last '@' is used. "@b" has no local part and "a@" no domain, so both fail; "a@b" passes.
  if (at == 0 || at == std::string_view::npos || at + 1 == address.size()) return false;
  return std::none_of(address.begin(), address.end(), [](char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F ||
           std::string_view("<>()[]\",;:\\").find(c) != std::string_view::npos;
  });
}

// Any run of commas, semicolons, spaces, tabs, CR or LF separates items, and empty items are
// dropped. For example, "a@x, b@y;;c@z" gives three addresses. Duplicates are kept.
std::vector<std::string> ParseRecipients(std::string_view list) {
  std::vector<std::string> addresses;
  std::size_t at = 0;
  while (at < list.size()) {
    const std::size_t end = list.find_first_of(",; \t\r\n", at);
    const std::string_view item = list.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!item.empty()) addresses.emplace_back(item);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return addresses;
}

MailChannel::MailChannel(MailAccount account, ChannelOptions options)
    : m_account(std::move(account)), m_options(std::move(options)) {}

// The password is wiped when the channel is destroyed.
MailChannel::~MailChannel() { system::WipeString(m_account.password); }

DeliveryResult MailChannel::Deliver(const Notification& notification, std::stop_token stop) {
  using Outcome = DeliveryResult::Outcome;
  // These checks come before any network step and refuse outright, because retrying the same
  // settings cannot succeed.
  if (!IsMailServerUrl(m_account.serverUrl)) return {Outcome::Refused, "邮件服务器必须以 smtp:// 或 smtps:// 开头"};
  if (m_account.recipients.empty()) return {Outcome::Refused, "没有设置邮件收件人"};
  for (const std::string& address : m_account.recipients) {
    if (!IsMailAddress(address)) return {Outcome::Refused, "邮件收件人不是有效的地址：" + address};
  }
  // A user that is not a plain address still logs in, but the first recipient becomes the sender.
  const std::string from = IsMailAddress(m_account.user) ? m_account.user : m_account.recipients.front();
  const std::string message = BuildMailMessage(
      notification, MailHeaderFields{from, m_account.recipients, std::chrono::system_clock::now(), NewMessageId(from)});

  CurlEasy easy = NewEasy(m_options, "smtp,smtps");
  // Failing to get an easy handle is counted as passing, so it is retried later.
  if (!easy) return {Outcome::RetryLater, "无法开始发送"};
  curl_slist* raw = nullptr;
  // RCPT TO wants each address in angle brackets.
  for (const std::string& address : m_account.recipients) raw = curl_slist_append(raw, ("<" + address + ">").c_str());
  const CurlList recipients(raw);
  // The upload only views message; both live until Deliver returns, past the transfer.
  Upload upload{message};
  const std::string mailFrom = "<" + from + ">";
  CURL* e = easy.get();
  SetUrlAndProxy(e, m_account.serverUrl, m_options);
  // smtp:// must turn to TLS (STARTTLS) before anything is said; smtps:// is TLS from the start.
  curl_easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  // Login happens only when a user is set, and then the password is passed even when empty.
  if (!m_account.user.empty()) {
    curl_easy_setopt(e, CURLOPT_USERNAME, m_account.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, m_account.password.c_str());
  }
  curl_easy_setopt(e, CURLOPT_MAIL_FROM, mailFrom.c_str());
  curl_easy_setopt(e, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(e, CURLOPT_READFUNCTION, ReadUpload);
  curl_easy_setopt(e, CURLOPT_READDATA, &upload);

  const TransferOutcome outcome = PerformStoppable(e, stop);
  // Stop is tested before the code, so an abandoned transfer reports Stopped, not a failure.
  if (outcome.stopped) return {Outcome::Stopped, "已停止"};
  if (outcome.code == CURLE_OK) return DeliveryResult::Delivered();
  long reply = 0;
  // This reads the server's last SMTP reply code, which stays 0 when none was read.
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &reply);
  // A 5xx reply of the server is final (unknown recipient, sender refused); 4xx is for later.
  if (outcome.code == CURLE_SEND_ERROR && reply >= 500) {
    // For example, reply 550 gives "SMTP 550" with libcurl's detail. A 4xx reply with
    // CURLE_SEND_ERROR falls through, and since that code is transient it is retried later.
    return {Outcome::Refused, "邮件服务器拒绝了邮件（SMTP " + std::to_string(reply) + "，" + outcome.detail + "）"};
  }
  // Every other failure is retried or refused according to IsTransient, with the Chinese
  // description.
  return {IsTransient(outcome.code) ? Outcome::RetryLater : Outcome::Refused, DescribeFailure(outcome)};
}

}  // namespace velkor::notify
