// SPDX-License-Identifier: MIT
#include "settings/ProxyRule.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <vector>

namespace velkor::settings {
namespace {

// std::tolower and std::toupper work byte by byte in the current C locale.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

// "scheme" of "scheme://...", in lower case; empty without "://".
std::string SchemeOf(std::string_view url) {
  const std::size_t end = url.find("://");
  return end == std::string_view::npos ? std::string() : Lower(url.substr(0, end));
}

// user@host:port of a URL (also of one without a scheme).
std::string_view AuthorityOf(std::string_view url) {
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd != std::string_view::npos) url.remove_prefix(schemeEnd + 3);
  return url.substr(0, url.find_first_of("/?#"));
}

// The last "@" separates, so a user part may itself hold "@".
std::string_view WithoutUser(std::string_view authority) {
  const std::size_t at = authority.rfind('@');
  return at == std::string_view::npos ? authority : authority.substr(at + 1);
}

// The host of an authority without user and port, brackets and a final dot, in lower case.
std::string HostOf(std::string_view authority) {
  std::string_view host = WithoutUser(authority);
  if (!host.empty() && host.front() == '[') {
    host = host.substr(1, host.find(']') == std::string_view::npos ? host.size() - 1 : host.find(']') - 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  return Lower(host);
}

using Address = std::vector<std::uint8_t>;  // 4 bytes (IPv4) or 16 (IPv6)

// Exactly four parts of one to three digits, each at most 255. The fourth part runs to the end of
// text, so any byte after it fails the digit test; "1.2.3" fails when the third dot is missing.
std::optional<Address> ParseIpv4(std::string_view text) {
  Address bytes;
  std::size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    const std::size_t end = part < 3 ? text.find('.', start) : text.size();
    if (end == std::string_view::npos || end == start || end - start > 3) return std::nullopt;
    int value = 0;
    for (std::size_t i = start; i < end; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    if (value > 255) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(value));
    start = end + 1;
  }
  return bytes;
}

// Groups of hexadecimal digits separated by ":", one "::" standing for missing zero groups.
std::optional<Address> ParseIpv6(std::string_view text) {
  if (text.find(':') == std::string_view::npos) return std::nullopt;
  const std::size_t gap = text.find("::");
  if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos) return std::nullopt;
  const auto groups = [](std::string_view part, std::vector<std::uint16_t>& out) {
    if (part.empty()) return true;
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = std::min(part.find(':', start), part.size());
      if (end == start || end - start > 4) return false;
      unsigned value = 0;
      for (std::size_t i = start; i < end; ++i) {
        const auto c = static_cast<unsigned char>(part[i]);
        if (!std::isxdigit(c)) return false;
        value = value * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
      }
      out.push_back(static_cast<std::uint16_t>(value));
      if (end == part.size()) return true;
      start = end + 1;
    }
  };
  std::vector<std::uint16_t> head;
  std::vector<std::uint16_t> tail;
  if (gap == std::string_view::npos) {
    if (!groups(text, head) || head.size() != 8) return std::nullopt;
  } else {
    if (!groups(text.substr(0, gap), head) || !groups(text.substr(gap + 2), tail) || head.size() + tail.size() > 7) {
      return std::nullopt;
    }
    head.resize(8 - tail.size(), 0);
    head.insert(head.end(), tail.begin(), tail.end());
  }
  Address bytes;
  for (const std::uint16_t group : head) {
    bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    bytes.push_back(static_cast<std::uint8_t>(group & 0xFF));
  }
  return bytes;
}

// IPv4 goes first; text without ":" can never be IPv6.
std::optional<Address> ParseAddress(std::string_view text) {
  if (std::optional<Address> v4 = ParseIpv4(text)) return v4;
  return ParseIpv6(text);
}

// An address token of no_proxy, "address" or "address/bits", against the host's address.
bool AddressMatches(std::string_view token, const Address& host) {
  if (token.size() > 2 && token.front() == '[') token = token.substr(1, token.find(']') - 1);
  std::size_t bits = host.size() * 8;
  if (const std::size_t slash = token.find('/'); slash != std::string_view::npos) {
    const std::string_view digits = token.substr(slash + 1);
    if (digits.empty() || digits.size() > 3 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
      return false;
    }
    bits = static_cast<std::size_t>(std::stoi(std::string(digits)));
    token = token.substr(0, slash);
  }
  const std::optional<Address> network = ParseAddress(token);
  if (!network || network->size() != host.size() || bits > host.size() * 8) return false;
  for (std::size_t i = 0; i < host.size() && bits > 0; ++i) {
    const unsigned take = bits >= 8 ? 8 : static_cast<unsigned>(bits);
    const auto mask = static_cast<std::uint8_t>(0xFF << (8 - take));
    if (((*network)[i] & mask) != (host[i] & mask)) return false;
    bits -= take;
  }
  return true;
}

// The caller has already lowered host. A token's leading and trailing dot are dropped; it then
// matches an equal host or one ending in "." plus the token: "example.com" matches "a.example.com"
// but not "badexample.com".
bool NameMatches(std::string_view token, std::string_view host) {
  if (!token.empty() && token.front() == '.') token.remove_prefix(1);
  if (!token.empty() && token.back() == '.') token.remove_suffix(1);
  if (token.empty() || token.size() > host.size()) return false;
  const std::string lowered = Lower(token);
  if (token.size() == host.size()) return lowered == host;
  return host[host.size() - token.size() - 1] == '.' && host.substr(host.size() - token.size()) == lowered;
}

// An empty lookup function means no variable is set.
std::optional<std::string> Variable(const EnvironmentLookup& environment, const std::string& name) {
  return environment ? environment(name.c_str()) : std::nullopt;
}

}  // namespace

// A list that is blank after trimming names nothing; "*" counts only as the whole list.
bool NoProxyNames(std::string_view noProxy, std::string_view host) {
  const std::size_t first = noProxy.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  noProxy = noProxy.substr(first, noProxy.find_last_not_of(" \t") - first + 1);
  if (noProxy == "*") return true;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  const std::string name = Lower(host);
  // Whether the host is an address is decided once, so name tokens never match an IP host and
  // address tokens never match a name.
  const std::optional<Address> address = ParseAddress(name);
  std::size_t start = 0;
  while (start < noProxy.size()) {
    // Commas, spaces and tabs all separate; the empty tokens that runs of them leave are skipped.
    const std::size_t end = std::min(noProxy.find_first_of(", \t", start), noProxy.size());
    const std::string_view token = noProxy.substr(start, end - start);
    start = end + 1;
    if (token.empty()) continue;
    if (address ? AddressMatches(token, *address) : NameMatches(token, name)) return true;
  }
  return false;
}

std::string ShownProxy(std::string_view proxyUrl) { return Lower(WithoutUser(AuthorityOf(proxyUrl))); }

ProxyRoute ChooseProxy(std::string_view targetUrl, const ProxySetting& setting, const EnvironmentLookup& environment) {
  const std::string host = HostOf(AuthorityOf(targetUrl));
  // no_proxy applies even when the setting names a proxy. A set but blank list matches nothing, so
  // choosing goes on.
  std::optional<std::string> noProxy = Variable(environment, "no_proxy");
  if (!noProxy) noProxy = Variable(environment, "NO_PROXY");
  if (noProxy && NoProxyNames(*noProxy, host)) return {};

  ProxyRoute route;
  if (!setting.url.empty()) {
    // The user goes apart from the URL, so that the password needs no escaping.
    const std::string_view authority = AuthorityOf(setting.url);
    const std::size_t at = authority.rfind('@');
    const std::string scheme = SchemeOf(setting.url);
    // A setting without a scheme goes out as http; the user part, up to the last "@", is taken off
    // the URL.
    route.proxy = (scheme.empty() ? std::string("http") : scheme) + "://" + std::string(WithoutUser(authority));
    if (at != std::string_view::npos) {
      route.user = std::string(authority.substr(0, at));
      // The password is attached only when the URL has a user part.
      route.password = setting.password;
    }
    route.shown = ShownProxy(setting.url);
    return route;
  }

  std::string scheme = SchemeOf(targetUrl);
  if (scheme.empty()) scheme = "http";
  std::optional<std::string> proxy = Variable(environment, scheme + "_proxy");
  if (!proxy && scheme != "http") proxy = Variable(environment, Upper(scheme) + "_PROXY");
  if (!proxy) proxy = Variable(environment, "all_proxy");
  if (!proxy) proxy = Variable(environment, "ALL_PROXY");
  // A variable set to empty still ends the search, so it means going straight to the host.
  if (!proxy || proxy->empty()) return {};
  route.proxy = *proxy;
  route.shown = ShownProxy(*proxy);
  return route;
}

}  // namespace velkor::settings
