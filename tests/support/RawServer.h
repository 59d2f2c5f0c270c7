// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/fake-platform/ServerSockets.h"

// A bare TCP server on 127.0.0.1 for answers no HTTP server library will send: garbage,
// stalls, resets, endless or oversized headers and bodies. Each connection gets the
// request head (read up to the blank line) and its socket; the behaviour writes what it
// likes. Stop() (or the destructor) cuts every connection and joins.
namespace velkor::testing {

class RawServer {
 public:
  using Socket = fake::sockets::Socket;
  // `fd` is the connection's socket; `received` is every byte read so far, the request
  // head up to its blank line and maybe the start of the body; `stopping` turns true when
  // the server stops, so a behaviour that waits must look at it.
  using Behaviour = std::function<void(Socket fd, const std::string& received, const std::atomic<bool>& stopping)>;

  explicit RawServer(Behaviour behaviour);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  [[nodiscard]] bool listening() const { return m_listenFd != fake::sockets::kNoSocket; }
  [[nodiscard]] std::string baseUrl() const;
  [[nodiscard]] int connections() const { return m_connections.load(); }
  void Stop();

  // Helpers for behaviours.
  static void SendAll(Socket fd, const std::string& bytes);
  // Sleeps up to `limit`, waking early when the server stops.
  static void WaitUnlessStopping(const std::atomic<bool>& stopping, std::chrono::milliseconds limit);
  // Closes with a TCP reset instead of an orderly close.
  static void Reset(Socket fd);
  // The request's body: what `received` holds after the blank line, then more from the
  // socket until `length` bytes are there (or the client or the server stops).
  static std::string ReadBody(Socket fd, const std::string& received, std::size_t length,
                              const std::atomic<bool>& stopping);

 private:
  void AcceptLoop();
  void Serve(Socket fd);

  Behaviour m_behaviour;
  Socket m_listenFd = fake::sockets::kNoSocket;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_connections{0};
  std::thread m_acceptThread;
  std::mutex m_mutex;
  std::vector<std::thread> m_workers;
  std::vector<Socket> m_liveFds;
};

}  // namespace velkor::testing
