// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace velkor::statistics {

// Where the metrics server listens: a host name or address and a port.
struct [[nodiscard]] ListenAddress {
  bool ok = false;
  std::string host;  // an IPv6 address without its brackets
  int port = 0;
  std::string error;  // Chinese, UTF-8, for the user; empty when ok
};

// Reads HOST:PORT, e.g. 127.0.0.1:9464, localhost:9464, 0.0.0.0:9464 or [::1]:9464.
// The host must be given (0.0.0.0 for every interface, so that nobody opens the
// counters to the network without writing it); the port is 1 to 65535.
[[nodiscard]] ListenAddress ParseListenAddress(std::string_view text);

struct [[nodiscard]] ReportInterval {
  bool ok = false;
  std::chrono::seconds interval{0};
  std::string error;  // Chinese, UTF-8
};

// Reads the seconds between two summary lines: a whole number from 1 to 86400.
[[nodiscard]] ReportInterval ParseReportInterval(std::string_view text);

}  // namespace velkor::statistics
