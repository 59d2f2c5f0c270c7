// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <httplib.h>

#include "tools/fake-platform/RecordedRequest.h"

// The recording core of the fake platform: an HTTP/1.1 server on cpp-httplib whose
// connections run through a tap stream, so that every request is recorded from the raw
// bytes as they arrived (header order, spelling and body intact), with the id of the
// connection that carried it. Keep-alive works; each connection has its own thread.
namespace velkor::fake {

class RecordingServer;

// What a handler may do with the exchange it answers, besides filling the response.
class Exchange {
 public:
  Exchange(RecordingServer& server, int socket, bool& abort) : m_server(server), m_socket(socket), m_abort(abort) {}
  // Close the connection when the handler returns, writing nothing: the client gets an
  // empty answer.
  void CloseWithoutAnswer();
  // Waits for `delay`; returns false when the server began to stop meanwhile.
  bool Wait(std::chrono::milliseconds delay);

 private:
  RecordingServer& m_server;
  int m_socket;
  bool& m_abort;
};

class RecordingServer {
 public:
  using Handler = std::function<void(const RecordedRequest&, const httplib::Request&, httplib::Response&, Exchange&)>;

  RecordingServer(Handler handler, std::chrono::seconds keepAliveTimeout);
  ~RecordingServer();  // Stop()
  RecordingServer(const RecordingServer&) = delete;
  RecordingServer& operator=(const RecordingServer&) = delete;

  // Binds host:port (0 = ephemeral) and starts serving on a thread of its own. Connections
  // are accepted once this returns true.
  [[nodiscard]] bool Start(const std::string& host, int port);
  // Stops accepting, cuts every open connection and every pending Exchange::Wait, joins.
  void Stop();
  [[nodiscard]] int port() const { return m_port; }
  [[nodiscard]] bool stopping() const { return m_stopping.load(); }

  [[nodiscard]] std::vector<RecordedRequest> Requests() const;
  [[nodiscard]] std::size_t RequestCount() const;
  [[nodiscard]] bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  void ClearRequests();

 private:
  class TapServer;
  friend class TapServer;
  friend class Exchange;

  struct Connection;
  void Dispatch(const httplib::Request& req, httplib::Response& res);
  static RecordedRequest FromRaw(Connection& conn, const httplib::Request* req);
  void RecordRaw(Connection& conn);
  void Record(const RecordedRequest& request);
  int RegisterConnection(int socket);  // connection id, 0 when stopping
  void UnregisterConnection(int socket);
  bool WaitStoppable(std::chrono::milliseconds delay);

  Handler m_handler;
  std::chrono::seconds m_keepAliveTimeout;
  std::unique_ptr<TapServer> m_server;
  std::thread m_listenThread;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};

  mutable std::mutex m_recordMutex;
  mutable std::condition_variable m_recordChanged;
  std::vector<RecordedRequest> m_requests;

  std::mutex m_connectionMutex;
  std::condition_variable m_stopSignal;
  std::set<int> m_liveSockets;
  int m_nextConnectionId = 1;
};

}  // namespace velkor::fake
