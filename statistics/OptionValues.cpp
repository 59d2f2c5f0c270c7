// SPDX-License-Identifier: MIT
#include "statistics/OptionValues.h"

#include <algorithm>
#include <charconv>

namespace velkor::statistics {

namespace {

// The tail appended to errors, giving the expected form with an example address.
constexpr const char* kExample = "，应为 主机:端口，例如 127.0.0.1:9464";

std::string Quoted(std::string_view text) { return "“" + std::string(text) + "”"; }

// A whole number from low to high, digits only (no sign, no spaces).
bool ReadNumber(std::string_view text, long low, long high, long& value) {
  // More than nine digits are refused before parsing, so any value that passes fits in a long.
  // Leading zeros are accepted: "0080" reads as 80.
  if (text.empty() || text.size() > 9) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && value >= low && value <= high;
}

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

bool IsIpv6Character(char c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

ListenAddress Failure(std::string error) { return {false, {}, 0, std::move(error)}; }

}  // namespace

ListenAddress ParseListenAddress(std::string_view text) {
  if (text.empty()) return Failure(std::string("监听地址为空") + kExample);
  std::string_view host;
  std::string_view port;
  // In the bracketed form, the host lies between '[' and the first ']', and ']' must be followed
  // directly by ':'. For example, "[::1]:9464" gives host "::1" and port "9464". An empty port
  // fails later in ReadNumber.
  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return Failure("监听地址" + Quoted(text) + "的方括号没有闭合" + kExample);
    host = text.substr(1, close - 1);
    if (close + 1 >= text.size() || text[close + 1] != ':') {
      return Failure("监听地址" + Quoted(text) + "缺少端口" + kExample);
    }
    port = text.substr(close + 2);
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsIpv6Character) ||
        host.find(':') == std::string_view::npos) {
      return Failure("监听地址" + Quoted(text) + "中的 IPv6 地址" + Quoted(host) + "无效");
    }
  } else {
    // Without brackets the text is split at the last colon. A bare "::1:9464" therefore leaves
    // colons in the host and gets the hint to use brackets.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return Failure("监听地址" + Quoted(text) + "缺少端口" + kExample);
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) {
      return Failure("监听地址" + Quoted(text) + "中的 IPv6 地址须写在方括号内，例如 [::1]:9464");
    }
    // ":9464" is refused, so listening on every interface takes an explicit 0.0.0.0.
    if (host.empty()) {
      return Failure("监听地址" + Quoted(text) + "缺少主机，应为 主机:端口；监听所有网卡请写 0.0.0.0:端口");
    }
    if (!std::all_of(host.begin(), host.end(), IsNameCharacter)) {
      return Failure("监听地址" + Quoted(text) + "中的主机" + Quoted(host) + "无效");
    }
  }
  long number = 0;
  // The port must be 1 to 65535, so port 0 (a system-chosen port) cannot be asked for here.
  if (!ReadNumber(port, 1, 65535, number)) {
    return Failure("监听地址" + Quoted(text) + "中的端口" + Quoted(port) + "无效，应为 1 到 65535 之间的整数");
  }
  return {true, std::string(host), static_cast<int>(number), {}};
}

ReportInterval ParseReportInterval(std::string_view text) {
  long seconds = 0;
  // From one second up to one day.
  if (!ReadNumber(text, 1, 86400, seconds)) {
    return {false, {}, "统计间隔" + Quoted(text) + "无效，应为 1 到 86400 之间的整数秒"};
  }
  return {true, std::chrono::seconds(seconds), {}};
}

}  // namespace velkor::statistics
