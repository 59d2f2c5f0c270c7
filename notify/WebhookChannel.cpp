// SPDX-License-Identifier: MIT
#include "notify/WebhookChannel.h"

#include <string.h>

#include <utility>

#include "notify/CurlTransfer.h"
#include "notify/NotificationJson.h"
#include "system/WipeMemory.h"

namespace velkor::notify {
namespace {

// Compares only the first prefix.size() bytes and ignores ASCII case; a text shorter than the
// prefix never matches.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The characters RFC 9110 allows in a header's name.
bool IsTokenCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Reports every byte as taken, so the transfer goes on while the receiver's answer body is thrown
// away.
size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

bool IsWebhookUrl(std::string_view url) {
  std::string_view rest;
  if (StartsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else if (StartsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;
  for (const char c : url) {
    // Space, control bytes and DEL make the URL invalid; bytes above 0x7F pass.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool IsHeaderLine(std::string_view line) {
  const std::size_t colon = line.find(':');
  // The first colon splits the name from the value. An empty name or a missing colon is refused,
  // e.g. ": x" or "Token x".
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!IsTokenCharacter(line[i])) return false;
  }
  // CR and LF are looked for only from the colon on, since the name has already been limited to
  // token characters.
  return line.find_first_of("\r\n", colon) == std::string_view::npos;
}

WebhookChannel::WebhookChannel(std::string url, std::string headerLine, ChannelOptions options)
    : m_url(std::move(url)), m_headerLine(std::move(headerLine)), m_options(std::move(options)) {}

WebhookChannel::~WebhookChannel() {
  // The token is a secret: leave no copy of it in freed memory.
  system::WipeString(m_headerLine);
}

DeliveryResult WebhookChannel::Deliver(const Notification& notification, std::stop_token stop) {
  using Outcome = DeliveryResult::Outcome;
  // Both checks run on every delivery, so a bad URL or header line is refused before any libcurl
  // handle is made.
  if (!IsWebhookUrl(m_url)) return {Outcome::Refused, "Webhook 地址必须以 http:// 或 https:// 开头"};
  if (!m_headerLine.empty() && !IsHeaderLine(m_headerLine)) {
    return {Outcome::Refused, "Webhook头必须是一行“名称: 值”"};
  }
  CurlEasy easy = NewEasy(m_options, "http,https");
  // A handle that cannot be made counts as passing trouble, so the notification may be tried again
  // later.
  if (!easy) return {Outcome::RetryLater, "无法开始发送"};
  const std::string body = ToJson(notification);
  curl_slist* raw = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
  // Without this, libcurl would wait for "100 Continue" before a larger body.
  raw = curl_slist_append(raw, "Expect:");
  if (!m_headerLine.empty()) raw = curl_slist_append(raw, m_headerLine.c_str());
  const CurlList headers(raw);
  CURL* e = easy.get();
  SetUrlAndProxy(e, m_url, m_options);
  curl_easy_setopt(e, CURLOPT_POST, 1L);
  // CURLOPT_POSTFIELDS keeps a pointer rather than a copy, so body, like headers, must stay alive
  // until PerformStoppable returns. The explicit size means no terminating NUL is relied on.
  curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_USERAGENT, "velkor-notifier/3.0");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, DiscardBody);

  const TransferOutcome outcome = PerformStoppable(e, stop);
  if (outcome.stopped) return {Outcome::Stopped, "已停止"};
  // A transfer error is RetryLater only when IsTransient says so; any other error is refused with
  // the described failure.
  if (outcome.code != CURLE_OK) {
    return {IsTransient(outcome.code) ? Outcome::RetryLater : Outcome::Refused, DescribeFailure(outcome)};
  }
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 200 && status < 300) return DeliveryResult::Delivered();
  // Any other status is refused, e.g. 401, 404 or an unfollowed 3xx; a status left at 0 because
  // none was read is refused too.
  const bool later = status == 408 || status == 429 || status >= 500;
  return {later ? Outcome::RetryLater : Outcome::Refused, "接收方回答 HTTP " + std::to_string(status)};
}

}  // namespace velkor::notify
