// SPDX-License-Identifier: MIT
#include "RawServer.h"

#include <algorithm>

namespace velkor::testing {

namespace sockets = fake::sockets;

// port starts at 0 and is read back after Listen, so m_port holds the port actually bound. The
// backlog is 16.
RawServer::RawServer(Behaviour behaviour) : m_behaviour(std::move(behaviour)) {
  int port = 0;
  m_listenFd = sockets::Listen("127.0.0.1", port, 16);
  // When listening fails, no thread starts, listening() is false, and Stop has nothing to join.
  if (m_listenFd == sockets::kNoSocket) return;
  m_port = port;
  // The accept thread starts last, once m_listenFd and m_port are already set.
  m_acceptThread = std::thread([this] { AcceptLoop(); });
}

RawServer::~RawServer() { Stop(); }

std::string RawServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

void RawServer::Stop() {
  // exchange lets only the first caller proceed, whether that is a test or the destructor.
  if (m_stopping.exchange(true)) return;
  // Joining the accept thread first means no worker is added to m_workers while the loop below
  // joins them.
  if (m_acceptThread.joinable()) m_acceptThread.join();
  {
    std::lock_guard guard(m_mutex);
    // Shutting down every live socket wakes behaviours blocked on it, beyond the m_stopping flag
    // they are given.
    for (const Socket fd : m_liveFds) sockets::ShutdownBoth(fd);
  }
  for (std::thread& worker : m_workers) worker.join();
  if (m_listenFd != sockets::kNoSocket) sockets::Close(m_listenFd);
}

void RawServer::AcceptLoop() {
  while (!m_stopping.load()) {
    // The 20 ms wait keeps the loop checking m_stopping even when no client connects.
    if (!sockets::WaitReady(m_listenFd, sockets::Ready::ToRead, 20)) continue;
    const Socket fd = sockets::Accept(m_listenFd, false);
    if (fd == sockets::kNoSocket) continue;
    ++m_connections;
    std::lock_guard guard(m_mutex);
    m_liveFds.push_back(fd);
    m_workers.emplace_back([this, fd] { Serve(fd); });
  }
}

void RawServer::Serve(Socket fd) {
  std::string head;
  char buffer[4096];
  // Reads until the blank line ending the head, until the server stops, or until the head has
  // grown past 64 KiB. The size is checked before each read of up to 4096 bytes, so the head can
  // overshoot a little.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !m_stopping.load()) {
    if (!sockets::WaitReady(fd, sockets::Ready::ToRead, 20)) continue;
    const long got = sockets::Receive(fd, buffer, sizeof buffer);
    // A peer close or error ends the read. The behaviour then runs only if the blank line had
    // already arrived.
    if (got <= 0) break;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  if (!m_stopping.load() && head.find("\r\n\r\n") != std::string::npos) m_behaviour(fd, head, m_stopping);
  {
    std::lock_guard guard(m_mutex);
    // The socket is removed from the list before it is closed, so Stop never shuts down a
    // descriptor this worker has already closed.
    m_liveFds.erase(std::remove(m_liveFds.begin(), m_liveFds.end(), fd), m_liveFds.end());
  }
  sockets::Close(fd);
}

void RawServer::SendAll(Socket fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const long n = sockets::Send(fd, bytes.data() + sent, bytes.size() - sent, true);
    // A send that would block waits up to 20 ms for room and tries again from the same offset.
    if (n < 0 && sockets::WouldBlock()) {
      (void)sockets::WaitReady(fd, sockets::Ready::ToWrite, 20);
      continue;
    }
    if (n <= 0) return;  // the client went away
    sent += static_cast<std::size_t>(n);
  }
}

void RawServer::WaitUnlessStopping(const std::atomic<bool>& stopping, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!stopping.load() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string RawServer::ReadBody(Socket fd, const std::string& received, std::size_t length,
                                const std::atomic<bool>& stopping) {
  const auto blank = received.find("\r\n\r\n");
  // blank + 4 skips the CRLFCRLF. Whatever followed it is the start of the body, already read
  // along with the head.
  std::string body = blank == std::string::npos ? std::string{} : received.substr(blank + 4);
  std::string buffer(65536, '\0');
  // The result can be longer than length if the client sent more. It is shorter when the client
  // closes or the server stops first.
  while (body.size() < length && !stopping.load()) {
    if (!sockets::WaitReady(fd, sockets::Ready::ToRead, 20)) continue;
    const long got = sockets::Receive(fd, buffer.data(), buffer.size());
    if (got <= 0) break;
    body.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return body;
}

void RawServer::Reset(Socket fd) {
  sockets::CloseWithReset(fd);
  sockets::ShutdownReceive(fd);
}

}  // namespace velkor::testing
