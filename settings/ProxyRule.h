// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "settings/RunDirectory.h"

// Which proxy a request goes through, decided the way curl decides it, with the program's
// own setting first:
// - a host that no_proxy (else NO_PROXY) names goes straight to it: "*" names every host;
//   otherwise a list separated by commas or blanks of host names (each also naming its
//   subdomains; a leading dot is ignored) and IP addresses, optionally with /BITS;
// - else the setting 代理 (section 高级), when there is one;
// - else the environment: for http:// only http_proxy (in lower case: HTTP_PROXY may come
//   from a web server's request), for another scheme S s_proxy then S_PROXY; then all_proxy,
//   then ALL_PROXY. The first variable that is set decides; set but empty means no proxy.
namespace velkor::settings {

// One request's way to the host.
struct ProxyRoute {
  std::string proxy;     // the proxy's URL for the HTTP layer ("" goes straight to the host)
  std::string user;      // the setting's user and password; an environment proxy carries
  std::string password;  // its own in its URL, if any
  std::string shown;     // "host:port", for messages: never a user or password

  bool operator==(const ProxyRoute&) const = default;
};

// The setting 代理: "scheme://[user@]host:port" or empty, and the user's password.
struct ProxySetting {
  std::string url;  // UTF-8
  std::string password;

  bool operator==(const ProxySetting&) const = default;
};

[[nodiscard]] ProxyRoute ChooseProxy(std::string_view targetUrl, const ProxySetting& setting,
                                     const EnvironmentLookup& environment);

// Whether a no_proxy list names the host (a name, or an IPv4 or IPv6 address without brackets).
[[nodiscard]] bool NoProxyNames(std::string_view noProxy, std::string_view host);

// "host:port" of a proxy URL: scheme, user, password and path left out.
[[nodiscard]] std::string ShownProxy(std::string_view proxyUrl);

}  // namespace velkor::settings
