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
  bool resetByServer = false;   // ... with a TCP reset
};

// Everything a connection delivered until it ended or the wait ran out.
struct RawTail {
  enum class End { Closed, Reset, StillOpen };
  std::string bytes;
  End end = End::StillOpen;
  std::chrono::milliseconds lastByteAt{-1};  // since the read began; -1: no byte
  std::chrono::milliseconds endedAt{-1};     // since the read began; -1: still open
};

class RawClient {
 public:
  explicit RawClient(int port);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  [[nodiscard]] bool connected() const { return m_socket >= 0; }
  [[nodiscard]] int connectError() const { return m_connectError; }  // errno of a failed connect
  bool Send(std::string_view bytes);
  RawResponse Read(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
  RawResponse Exchange(std::string_view bytes, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    Send(bytes);
    return Read(timeout);
  }
  // Reads until the server closes or resets the connection, `until` bytes have come, or
  // `timeout` passes; keeps at most `keep` bytes (the rest is only counted in `received`).
  RawTail ReadToEnd(std::chrono::milliseconds timeout, std::size_t keep = std::string::npos,
                    std::size_t* received = nullptr, std::size_t until = std::string::npos);
  // True as soon as the server wrote, closed or reset (a read would not block).
  [[nodiscard]] bool WaitReadable(std::chrono::milliseconds timeout) const;

 private:
  int m_socket = -1;
  int m_connectError = 0;
  std::string m_pending;  // bytes read past the last response
};

}  // namespace velkor::fake::testing
