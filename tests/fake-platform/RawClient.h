// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <string_view>

// A bare TCP client for the fake platform's tests: sends bytes exactly as given and reads
// one HTTP response (Content-Length framed) or everything up to the close.
namespace velkor::fake::testing {

struct RawResponse {
  bool complete = false;      // a whole response arrived
  int status = 0;
  std::string head;           // status line and header lines
  std::string body;
  bool closedByServer = false;  // the server closed the connection (before or after answering)
};

class RawClient {
 public:
  explicit RawClient(int port);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  [[nodiscard]] bool connected() const { return m_socket >= 0; }
  bool Send(std::string_view bytes);
  RawResponse Read(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
  RawResponse Exchange(std::string_view bytes, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    Send(bytes);
    return Read(timeout);
  }

 private:
  int m_socket = -1;
  std::string m_pending;  // bytes read past the last response
};

}  // namespace velkor::fake::testing
