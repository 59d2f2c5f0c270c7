// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace velkor::settings {

// The platform's address checked at start, before anything is sent: the scheme http or
// https, a host, an optional port and an optional trailing "/", nothing else.
struct [[nodiscard]] PlatformAddressCheck {
  bool ok = false;
  std::string address;  // normalised: scheme and host in lower case, no trailing "/"
  std::string error;    // why the address is refused, Chinese (UTF-8)
};

// Every request path is appended to the address, so "http://host/" would send
// "//platform/...". A host is a name of letters, digits, "-", "_" and dots, or an IPv4
// address; the port is 1 to 65535.
[[nodiscard]] PlatformAddressCheck CheckPlatformAddress(std::string_view text);

}  // namespace velkor::settings
