// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::fake {

// One request exactly as it reached the fake platform, taken from the raw byte stream
// (not from the HTTP library's parsed, reordered view).
struct RecordedRequest {
  std::string method;                     // as sent ("GET", "post", ...)
  std::string target;                     // path with query, as sent
  std::vector<std::string> headerLines;   // in arrival order, "Name: value", without CR LF
  std::string body;                       // the body bytes (Content-Length bodies: as sent)
  std::chrono::steady_clock::time_point arrival;  // when the request's first byte was received
  int connectionId = 0;                   // the TCP connection that carried it, from 1

  // Value of the first header line whose name matches (ASCII case ignored), without the
  // white space around it; "" when absent.
  [[nodiscard]] std::string Header(std::string_view name) const;
  [[nodiscard]] bool HasHeader(std::string_view name) const;
  // The target up to its '?' (the whole target when it has none).
  [[nodiscard]] std::string Path() const;
};

// Cuts a request head ("METHOD SP target SP version CRLF header lines CRLF CRLF") into
// a record; the body is given apart. Returns false when the head has no request line.
[[nodiscard]] bool ParseRequestHead(std::string_view head, RecordedRequest& out);

}  // namespace velkor::fake
