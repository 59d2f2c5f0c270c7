// SPDX-License-Identifier: MIT
#include "RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace velkor::fake::testing {

// Connects a TCP socket to the given port on the loopback address.
RawClient::RawClient(int port) {
  m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    // On failure, errno is saved before close can change it, and m_socket becomes -1 so the
    // destructor skips it.
    m_connectError = errno;
    ::close(m_socket);
    m_socket = -1;
  }
}

RawClient::~RawClient() {
  if (m_socket >= 0) ::close(m_socket);
}

// send may write only part of the buffer, so it loops until all is sent. MSG_NOSIGNAL turns a
// closed peer into an error return instead of a SIGPIPE. An error or a zero-byte write gives
// false.
bool RawClient::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads one HTTP response within the timeout, starting from the bytes left over by the previous
// Read.
RawResponse RawClient::Read(std::chrono::milliseconds timeout) {
  RawResponse out;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Bytes past the last response are kept in m_pending, so responses that arrive together are not
  // lost.
  std::string data = std::move(m_pending);
  m_pending.clear();
  for (;;) {
    const auto headEnd = data.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
      out.head = data.substr(0, headEnd);
      size_t length = 0;
      const auto cl = out.head.find("Content-Length: ");
      // 16 is the length of "Content-Length: ". The match is case-sensitive, and a missing header
      // means an empty body.
      if (cl != std::string::npos) length = std::strtoul(out.head.c_str() + cl + 16, nullptr, 10);
      // The response is complete only once the whole body has arrived. Anything after it is saved
      // for the next Read.
      if (data.size() >= headEnd + 4 + length) {
        out.body = data.substr(headEnd + 4, length);
        m_pending = data.substr(headEnd + 4 + length);
        // The status is the number after the first space of the status line: "HTTP/1.1 503 ..."
        // gives 503.
        out.status = std::atoi(out.head.c_str() + out.head.find(' ') + 1);
        out.complete = true;
        return out;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // One deadline bounds all the polls, so the timeout covers the whole read, not each wait.
    if (left.count() <= 0) return out;
    pollfd pfd{m_socket, POLLIN, 0};
    if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return out;
    char buf[4096];
    const ssize_t n = ::recv(m_socket, buf, sizeof(buf), 0);
    // Zero means an orderly close, and a negative result with ECONNRESET means a reset. The
    // partial bytes are returned in head, and complete stays false.
    if (n <= 0) {
      out.closedByServer = true;
      out.resetByServer = n < 0 && errno == ECONNRESET;
      out.head = data;
      return out;
    }
    data.append(buf, static_cast<size_t>(n));
  }
}

// Bytes left over from an earlier Read count as readable without polling.
bool RawClient::WaitReadable(std::chrono::milliseconds timeout) const {
  if (!m_pending.empty()) return true;
  pollfd pfd{m_socket, POLLIN, 0};
  return ::poll(&pfd, 1, static_cast<int>(timeout.count())) > 0;
}

// Reads until the peer closes or resets, the timeout passes, or the count reaches until. It stores
// at most keep bytes but counts every byte received. lastByteAt and endedAt are measured from the
// call's start.
RawTail RawClient::ReadToEnd(std::chrono::milliseconds timeout, std::size_t keep, std::size_t* received,
                             std::size_t until) {
  using namespace std::chrono;
  RawTail out;
  const auto start = steady_clock::now();
  const auto since = [&] { return duration_cast<milliseconds>(steady_clock::now() - start); };
  std::size_t count = m_pending.size();
  out.bytes = std::move(m_pending);
  m_pending.clear();
  // Leftover bytes count as arriving at time zero.
  if (!out.bytes.empty()) out.lastByteAt = milliseconds(0);
  while (count < until) {
    const auto left = timeout - since();
    if (left.count() <= 0) break;
    pollfd pfd{m_socket, POLLIN, 0};
    if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[65536];
    const ssize_t n = ::recv(m_socket, buf, sizeof(buf), 0);
    if (n <= 0) {
      // Records how the stream ended and when.
      out.end = n < 0 && errno == ECONNRESET ? RawTail::End::Reset : RawTail::End::Closed;
      out.endedAt = since();
      break;
    }
    count += static_cast<std::size_t>(n);
    out.lastByteAt = since();
    // Only the first keep bytes are stored, so a long body can be counted without being held.
    if (out.bytes.size() < keep) out.bytes.append(buf, std::min(static_cast<std::size_t>(n), keep - out.bytes.size()));
  }
  // received is optional; null skips reporting the count.
  if (received != nullptr) *received = count;
  return out;
}

}  // namespace velkor::fake::testing
