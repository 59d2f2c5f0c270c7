// SPDX-License-Identifier: MIT
#include "RawServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velkor::testing {

RawServer::RawServer(Behaviour behaviour) : m_behaviour(std::move(behaviour)) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return;
  }
  m_listenFd = fd;
  m_port = ntohs(address.sin_port);
  m_acceptThread = std::thread([this] { AcceptLoop(); });
}

RawServer::~RawServer() { Stop(); }

std::string RawServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

void RawServer::Stop() {
  if (m_stopping.exchange(true)) return;
  if (m_acceptThread.joinable()) m_acceptThread.join();
  {
    std::lock_guard guard(m_mutex);
    for (const int fd : m_liveFds) ::shutdown(fd, SHUT_RDWR);
  }
  for (std::thread& worker : m_workers) worker.join();
  if (m_listenFd >= 0) ::close(m_listenFd);
}

void RawServer::AcceptLoop() {
  while (!m_stopping.load()) {
    pollfd waiting{m_listenFd, POLLIN, 0};
    if (::poll(&waiting, 1, 20) <= 0) continue;
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++m_connections;
    std::lock_guard guard(m_mutex);
    m_liveFds.push_back(fd);
    m_workers.emplace_back([this, fd] { Serve(fd); });
  }
}

void RawServer::Serve(int fd) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !m_stopping.load()) {
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, 20) <= 0) continue;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  if (!m_stopping.load() && head.find("\r\n\r\n") != std::string::npos) m_behaviour(fd, head, m_stopping);
  {
    std::lock_guard guard(m_mutex);
    m_liveFds.erase(std::remove(m_liveFds.begin(), m_liveFds.end(), fd), m_liveFds.end());
  }
  ::close(fd);
}

void RawServer::SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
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

std::string RawServer::ReadBody(int fd, const std::string& received, std::size_t length,
                                const std::atomic<bool>& stopping) {
  const auto blank = received.find("\r\n\r\n");
  std::string body = blank == std::string::npos ? std::string{} : received.substr(blank + 4);
  char buffer[65536];
  while (body.size() < length && !stopping.load()) {
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, 20) <= 0) continue;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    body.append(buffer, static_cast<std::size_t>(got));
  }
  return body;
}

void RawServer::Reset(int fd) {
  linger hard{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::shutdown(fd, SHUT_RD);
}

}  // namespace velkor::testing
