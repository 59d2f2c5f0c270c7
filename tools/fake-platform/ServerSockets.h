// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The few socket calls the test servers (the fake platform's recording server, the bare
// server of the tests) make, on BSD sockets and on Winsock alike, so that the servers
// themselves are written once.
namespace velkor::fake::sockets {

#ifdef _WIN32
using Socket = std::uintptr_t;  // SOCKET
#else
using Socket = int;
#endif
inline constexpr Socket kNoSocket = static_cast<Socket>(-1);

enum class Ready { ToRead, ToWrite };

// A TCP listener bound to host:port (an IPv4 address; port 0 picks a free one, written
// back); kNoSocket when it cannot be had. A port another listener holds is never shared.
[[nodiscard]] Socket Listen(const std::string& host, int& port, int backlog);
// The next connection of a listener that is ready; kNoSocket when there is none. Its
// writes go out at once (no Nagle delay) when `noDelay`.
[[nodiscard]] Socket Accept(Socket listener, bool noDelay);
// Whether the socket became ready within the time; a signal does not end the wait.
[[nodiscard]] bool WaitReady(Socket socket, Ready ready, int timeoutMs);
// Which of `first` and `second` (kNoSocket: none) can be read within the time: bit 1 for
// `first`, bit 2 for `second`, 0 when neither.
[[nodiscard]] int WaitReadable(Socket first, Socket second, int timeoutMs);

// Bytes read (0: the peer closed; negative: failed). A signal does not end the call.
[[nodiscard]] long Receive(Socket socket, char* data, std::size_t size);
// Bytes written (negative: failed; a closed peer never raises a signal). Without
// `blocking` it writes what fits now, and WouldBlock() tells a full buffer from a fault.
[[nodiscard]] long Send(Socket socket, const char* data, std::size_t size, bool blocking);
[[nodiscard]] bool WouldBlock();

void ShutdownBoth(Socket socket);
void ShutdownReceive(Socket socket);
// Makes the socket's close a reset (RST) instead of an orderly end.
void CloseWithReset(Socket socket);
// Resets the connection now, while its descriptor stays open for its owner to close;
// false where the system cannot (Winsock): there the owner resets it as it closes.
bool ResetNow(Socket socket);
void Close(Socket socket);

// The numeric address and port of the socket's own end or of its peer.
void AddressOf(Socket socket, bool peer, std::string& ip, int& port);

// A handle a waiting thread watches with WaitReadable, so that another thread can wake it.
class Waker {
 public:
  Waker();
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;

  [[nodiscard]] Socket handle() const { return m_read; }
  void Wake();
  void Drain();  // after a wake was seen

 private:
  Socket m_read = kNoSocket;
  Socket m_write = kNoSocket;
};

}  // namespace velkor::fake::sockets
