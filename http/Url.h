// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Splitting an absolute URL ("http://" or "https://", host, optional ":" and port,
// then path and query) into what a connection needs.
namespace velkor::http {

// The host part in lower case; with keepPort the ":port" stays. Without a scheme the
// host part begins at the first character.
[[nodiscard]] std::string UrlHost(std::string_view url, bool keepPort);

// The port after the host's first ":", 0 when no digits follow; without one, 80 (443
// for https://).
[[nodiscard]] int UrlPort(std::string_view url);

// From the first "/" after the host to the end, query included; "/" when there is none.
[[nodiscard]] std::string UrlPath(std::string_view url);

}  // namespace velkor::http
