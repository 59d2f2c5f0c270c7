// SPDX-License-Identifier: MIT
#include "PlatformAddress.h"

#include <charconv>
#include <string>

namespace velkor::settings {
namespace {

// Folds only A to Z; every other byte, including those of non-ASCII text, passes unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

// No dot here: IsHost splits labels at dots before checking their characters.
bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Dot-separated labels, none empty, none beginning or ending with "-"; labels of digits
// alone make an IPv4 address, four numbers up to 255.
bool IsHost(std::string_view host) {
  // At most 253 bytes in all and 63 per label.
  if (host.empty() || host.size() > 253) return false;
  int labels = 0;
  bool allNumbers = true;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t dot = host.find('.', begin);
    const std::string_view label = host.substr(begin, dot == std::string_view::npos ? dot : dot - begin);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label) {
      if (!IsHostCharacter(c)) return false;
    }
    ++labels;
    // std::stoi runs only after IsDigits and the three-digit limit have passed, so it never sees a
    // sign, a letter or an overflowing number; "300" clears allNumbers.
    allNumbers = allNumbers && IsDigits(label) && (label.size() <= 3 && std::stoi(std::string(label)) <= 255);
    if (dot == std::string_view::npos) break;
    begin = dot + 1;
  }
  const bool looksNumeric = IsDigits(host.substr(host.rfind('.') + 1));
  return !looksNumeric || (allNumbers && labels == 4);
}

PlatformAddressCheck Refuse(std::string_view text, std::string_view why) {
  return {false, {}, "平台地址“" + std::string(text) + "”无效：" + std::string(why)};
}

}  // namespace

PlatformAddressCheck CheckPlatformAddress(std::string_view text) {
  if (text.empty()) return {false, {}, "平台地址是空的：应当形如 http://主机名 或 https://主机名:端口"};
  const std::string lowered = LowerCase(text);
  std::string_view rest = text;
  std::string scheme;
  if (lowered.starts_with("http://")) {
    scheme = "http://";
  } else if (lowered.starts_with("https://")) {
    scheme = "https://";
  } else {
    return Refuse(text, "必须以 http:// 或 https:// 开头");
  }
  rest.remove_prefix(scheme.size());
  if (rest.ends_with('/')) rest.remove_suffix(1);
  if (rest.find_first_of("/?#") != std::string_view::npos) {
    return Refuse(text, "只能有协议、主机名和端口，不能带路径、参数或“#”");
  }
  if (rest.find('@') != std::string_view::npos) return Refuse(text, "不能带用户名或密码");
  // Tested before the colon split, since an IPv6 literal is full of colons.
  if (rest.starts_with('[')) return Refuse(text, "不支持 IPv6 地址，请用主机名或 IPv4 地址");

  std::string_view host = rest;
  std::string port;
  if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    const std::string_view digits = rest.substr(colon + 1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The sign test matters because from_chars accepts a leading "-" for int; an out-of-range
    // number sets error, and trailing bytes leave end short.
    const bool allDigits = !digits.empty() && digits.front() != '-' && digits.front() != '+' && error == std::errc() &&
                           end == digits.data() + digits.size();
    if (!allDigits || value < 1 || value > 65535) return Refuse(text, "端口必须是 1 到 65535 之间的数字");
    // The port is written back from the number, so leading zeros disappear.
    port = ":" + std::to_string(value);
  }
  if (host.empty()) return Refuse(text, "缺少主机名");
  if (!IsHost(host)) return Refuse(text, "主机名“" + std::string(host) + "”不是有效的主机名或 IPv4 地址");
  return {true, scheme + LowerCase(host) + port, {}};
}

}  // namespace velkor::settings
