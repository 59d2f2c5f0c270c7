// SPDX-License-Identifier: MIT
#include <winsock2.h>
#include <ws2tcpip.h>

#include <array>

#include "tools/fake-platform/ServerSockets.h"

namespace velkor::fake::sockets {

namespace {

// Winsock is started once for the process, before its first socket.
void StartWinsock() {
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

SOCKET Raw(Socket socket) { return static_cast<SOCKET>(socket); }

int PollOnce(WSAPOLLFD* fds, ULONG count, int timeoutMs) { return WSAPoll(fds, count, timeoutMs); }

}  // namespace

Socket Listen(const std::string& host, int& port, int backlog) {
  StartWinsock();
  const SOCKET fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd == INVALID_SOCKET) return kNoSocket;
  // Not SO_REUSEADDR, which on Windows lets another program take the port over ours;
  // SO_EXCLUSIVEADDRUSE keeps it to this listener.
  const BOOL yes = TRUE;
  ::setsockopt(fd, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<u_short>(port));
  int len = sizeof(addr);
  if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::closesocket(fd);
    return kNoSocket;
  }
  port = ntohs(addr.sin_port);
  return static_cast<Socket>(fd);
}

Socket Accept(Socket listener, bool noDelay) {
  const SOCKET fd = ::accept(Raw(listener), nullptr, nullptr);
  if (fd == INVALID_SOCKET) return kNoSocket;
  if (noDelay) {
    const BOOL yes = TRUE;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
  }
  // A blocking send on Winsock waits until all of its bytes are buffered; without
  // blocking it writes what fits, as the servers expect after a wait for writing.
  u_long nonBlocking = 1;
  ::ioctlsocket(fd, FIONBIO, &nonBlocking);
  return static_cast<Socket>(fd);
}

bool WaitReady(Socket socket, Ready ready, int timeoutMs) {
  WSAPOLLFD pfd{Raw(socket), static_cast<SHORT>(ready == Ready::ToRead ? POLLRDNORM : POLLWRNORM), 0};
  return PollOnce(&pfd, 1, timeoutMs) > 0;
}

int WaitReadable(Socket first, Socket second, int timeoutMs) {
  // WSAPoll is given the sockets there are only.
  std::array<WSAPOLLFD, 2> fds{};
  std::array<int, 2> bits{};
  ULONG count = 0;
  if (first != kNoSocket) {
    fds[count] = {Raw(first), POLLRDNORM, 0};
    bits[count++] = 1;
  }
  if (second != kNoSocket) {
    fds[count] = {Raw(second), POLLRDNORM, 0};
    bits[count++] = 2;
  }
  if (count == 0) {
    ::Sleep(static_cast<DWORD>(timeoutMs < 0 ? 0 : timeoutMs));
    return 0;
  }
  if (PollOnce(fds.data(), count, timeoutMs) <= 0) return 0;
  int ready = 0;
  for (ULONG i = 0; i < count; ++i) {
    if ((fds[i].revents & (POLLRDNORM | POLLHUP | POLLERR)) != 0) ready |= bits[i];
  }
  return ready;
}

long Receive(Socket socket, char* data, std::size_t size) {
  return ::recv(Raw(socket), data, static_cast<int>(size), 0);
}

// Winsock raises no signal for a closed peer; the accepted sockets do not block.
long Send(Socket socket, const char* data, std::size_t size, bool /*blocking*/) {
  return ::send(Raw(socket), data, static_cast<int>(size), 0);
}

bool WouldBlock() { return WSAGetLastError() == WSAEWOULDBLOCK; }

void ShutdownBoth(Socket socket) { ::shutdown(Raw(socket), SD_BOTH); }

void ShutdownReceive(Socket socket) { ::shutdown(Raw(socket), SD_RECEIVE); }

void CloseWithReset(Socket socket) {
  const linger hard{1, 0};
  ::setsockopt(Raw(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
}

// Winsock has no reset without a close, and a socket another thread polls must not be
// closed under it: the owner closes it with a reset.
bool ResetNow(Socket socket) {
  CloseWithReset(socket);
  return false;
}

void Close(Socket socket) { ::closesocket(Raw(socket)); }

void AddressOf(Socket socket, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  int len = sizeof(addr);
  const int rc = peer ? ::getpeername(Raw(socket), reinterpret_cast<sockaddr*>(&addr), &len)
                      : ::getsockname(Raw(socket), reinterpret_cast<sockaddr*>(&addr), &len);
  if (rc != 0) return;
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (addr.ss_family == AF_INET) {
    auto* a = reinterpret_cast<sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &a->sin_addr, text.data(), text.size());
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &a->sin6_addr, text.data(), text.size());
    port = ntohs(a->sin6_port);
  }
  ip = text.data();
}

// Winsock polls sockets only: the waker is a UDP socket on 127.0.0.1 that sends to itself.
Waker::Waker() {
  StartWinsock();
  const SOCKET fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (fd == INVALID_SOCKET) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof(addr);
  u_long nonBlocking = 1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::ioctlsocket(fd, FIONBIO, &nonBlocking) != 0) {
    ::closesocket(fd);
    return;
  }
  m_read = static_cast<Socket>(fd);
  m_write = m_read;
}

Waker::~Waker() {
  if (m_read != kNoSocket) ::closesocket(Raw(m_read));
}

void Waker::Wake() {
  const char one = 1;
  if (m_write != kNoSocket) ::send(Raw(m_write), &one, 1, 0);
}

void Waker::Drain() {
  std::array<char, 64> buffer{};
  if (m_read == kNoSocket) return;
  while (::recv(Raw(m_read), buffer.data(), static_cast<int>(buffer.size()), 0) > 0) {
  }
}

}  // namespace velkor::fake::sockets
