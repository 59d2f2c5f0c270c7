// SPDX-License-Identifier: MIT
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "tools/fake-platform/ServerSockets.h"

namespace velkor::fake::sockets {

// The port is in and out: 0 binds any free port, and getsockname writes the chosen one back. Any
// failure closes the socket and returns kNoSocket with the port unchanged.
Socket Listen(const std::string& host, int& port, int backlog) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kNoSocket;
  // SO_REUSEADDR only (no SO_REUSEPORT): a second server must not bind the same port
  // silently, while this one may bind its port again over connections in TIME_WAIT.
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof(addr);
  // inet_pton takes only dotted IPv4 text, so a host name fails here.
  if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return kNoSocket;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

Socket Accept(Socket listener, bool noDelay) {
  // No SOCK_NONBLOCK: the socket stays blocking, and each Send picks per call whether to wait.
  const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0 && noDelay) {
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  }
  return fd < 0 ? kNoSocket : fd;
}

namespace {

// A signal restarts poll with the full timeout again, so under repeated signals the wait can last
// longer than timeoutMs.
int PollRetrying(pollfd* fds, nfds_t count, int timeoutMs) {
  for (;;) {
    const int n = ::poll(fds, count, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

}  // namespace

bool WaitReady(Socket socket, Ready ready, int timeoutMs) {
  pollfd pfd{socket, static_cast<short>(ready == Ready::ToRead ? POLLIN : POLLOUT), 0};
  return PollRetrying(&pfd, 1, timeoutMs) > 0;
}

int WaitReadable(Socket first, Socket second, int timeoutMs) {
  // kNoSocket is -1 here, and poll ignores entries with a negative fd, so an absent socket never
  // reports ready.
  std::array<pollfd, 2> fds{{{first, POLLIN, 0}, {second, POLLIN, 0}}};  // poll skips fd -1
  if (PollRetrying(fds.data(), fds.size(), timeoutMs) <= 0) return 0;
  // Only POLLIN counts; e.g. only the second readable gives 2, both give 3.
  return ((fds[0].revents & POLLIN) != 0 ? 1 : 0) | ((fds[1].revents & POLLIN) != 0 ? 2 : 0);
}

long Receive(Socket socket, char* data, std::size_t size) {
  ssize_t n;
  do {
    n = ::recv(socket, data, size, 0);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

long Send(Socket socket, const char* data, std::size_t size, bool blocking) {
  ssize_t n;
  do {
    // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE;
    // MSG_DONTWAIT makes only this call non-blocking.
    n = ::send(socket, data, size, MSG_NOSIGNAL | (blocking ? 0 : MSG_DONTWAIT));
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

// EINTR is counted as a full buffer, so callers simply try again.
bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

void ShutdownBoth(Socket socket) { ::shutdown(socket, SHUT_RDWR); }

void ShutdownReceive(Socket socket) { ::shutdown(socket, SHUT_RD); }

void CloseWithReset(Socket socket) {
  // Linger on with a zero timeout makes the later close drop unsent data and send a reset.
  linger hard{1, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

// Disconnecting a TCP socket (connect to AF_UNSPEC) sends a reset at once and fails
// whatever another thread is doing with it.
bool ResetNow(Socket socket) {
  sockaddr unspec{};
  unspec.sa_family = AF_UNSPEC;
  ::connect(socket, &unspec, sizeof(unspec));
  // The result of connect is ignored: on POSIX this reports success on every call.
  return true;
}

void Close(Socket socket) { ::close(socket); }

void AddressOf(Socket socket, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof(addr);
  const int rc = peer ? ::getpeername(socket, reinterpret_cast<sockaddr*>(&addr), &len)
                      : ::getsockname(socket, reinterpret_cast<sockaddr*>(&addr), &len);
  // On failure ip and port keep their previous values.
  if (rc != 0) return;
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &a->sin_addr, text.data(), text.size());
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &a->sin6_addr, text.data(), text.size());
    port = ntohs(a->sin6_port);
  }
  ip = text.data();
}

Waker::Waker() {
  // One non-blocking eventfd is both ends; if it cannot be created, both stay negative and Wake
  // and Drain do nothing.
  m_read = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  m_write = m_read;
}

Waker::~Waker() {
  if (m_read >= 0) ::close(m_read);
}

void Waker::Wake() {
  const std::uint64_t one = 1;
  if (m_write >= 0) (void)!::write(m_write, &one, sizeof(one));
}

void Waker::Drain() {
  std::uint64_t count = 0;
  // An 8-byte read returns the summed counter and zeroes it, so one Drain clears any number of
  // wakes; with none pending it fails at once with EAGAIN.
  if (m_read >= 0) (void)!::read(m_read, &count, sizeof(count));
}

}  // namespace velkor::fake::sockets
