// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <httplib.h>

#include "tools/fake-platform/RecordedRequest.h"
#include "tools/fake-platform/ServerSockets.h"

// The recording core of the fake platform: an HTTP/1.1 server on cpp-httplib whose
// connections run through a tap stream, so that every request is recorded from the raw
// bytes as they arrived (header order, spelling and body intact), with the id of the
// connection that carried it. Keep-alive works; each connection has its own thread. The
// server accepts its connections itself (httplib only reads requests and writes answers),
// so that it can stop listening and listen again on the same port.
namespace velkor::fake {

class RecordingServer;

// What a handler may do with the exchange it answers, besides filling the response.
class Exchange {
 public:
  struct Connection;
  Exchange(RecordingServer& server, Connection* connection) : m_server(server), m_connection(connection) {}
  // Close the connection when the handler returns, writing nothing more: the client gets
  // an empty answer (or what Send wrote before), then an orderly close.
  void CloseWithoutAnswer();
  // Waits for `delay`; returns false when the server began to stop or the connection was
  // reset meanwhile.
  bool Wait(std::chrono::milliseconds delay);
  // True when the connection carried a request before this one (a kept-alive connection).
  [[nodiscard]] bool Reused() const;
  // Writes bytes to the client now, as they are. Once a handler sent anything, the
  // response it fills is not written: the bytes sent are the whole answer. Returns false
  // when the client is gone, the server stops, or nothing could be written for 5 s.
  bool Send(std::string_view bytes);
  // Ends the connection with a TCP reset at once, answering nothing more.
  void Reset();

 private:
  RecordingServer& m_server;
  Connection* m_connection;  // null only for a request that did not come through the tap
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

  // Stops listening (a connect is refused) and resets every open connection; listens
  // again on the same port after `listenAgainAfter` (zero: not until Listen()). Returns
  // once nothing listens.
  void Refuse(std::chrono::milliseconds listenAgainAfter);
  // Listens again now (after Refuse); returns once it listens, false when the port could
  // not be bound again within a second (it keeps trying).
  bool Listen();
  [[nodiscard]] bool refusing() const;

  [[nodiscard]] std::vector<RecordedRequest> Requests() const;
  [[nodiscard]] std::size_t RequestCount() const;
  [[nodiscard]] bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  void ClearRequests();

 private:
  class TapServer;
  class Workers;
  friend class TapServer;
  friend class Exchange;
  using Connection = Exchange::Connection;
  using Clock = std::chrono::steady_clock;

  void AcceptLoop();
  bool OpenListener();  // under m_connectionMutex
  void Wake();
  void Dispatch(const httplib::Request& req, httplib::Response& res);
  static RecordedRequest FromRaw(Connection& conn, const httplib::Request* req);
  void RecordRaw(Connection& conn);
  void Record(const RecordedRequest& request);
  int RegisterConnection(Connection& conn);  // connection id, 0 when stopping
  void UnregisterConnection(Connection& conn);
  bool WaitStoppable(Connection* conn, std::chrono::milliseconds delay);
  bool SendRaw(Connection& conn, std::string_view bytes);
  void ResetConnection(Connection& conn);  // under m_connectionMutex or on the connection's thread

  Handler m_handler;
  std::chrono::seconds m_keepAliveTimeout;
  std::unique_ptr<TapServer> m_server;
  std::unique_ptr<Workers> m_workers;
  std::thread m_listenThread;
  std::string m_host;
  int m_port = 0;
  std::unique_ptr<sockets::Waker> m_waker;  // wakes the accept thread
  std::atomic<bool> m_stopping{false};

  mutable std::mutex m_recordMutex;
  mutable std::condition_variable m_recordChanged;
  std::vector<RecordedRequest> m_requests;

  mutable std::mutex m_connectionMutex;
  std::condition_variable m_stopSignal;       // stop, resets: wakes every Exchange::Wait
  std::condition_variable m_listenerChanged;  // the accept thread opened or closed the listener
  std::map<sockets::Socket, Connection*> m_live;  // by socket
  int m_nextConnectionId = 1;
  sockets::Socket m_listenFd = sockets::kNoSocket;  // owned by the accept thread once it runs
  int m_listenerCloses = 0;  // times the accept thread closed the listener
  bool m_wantListening = true;
  Clock::time_point m_listenAgainAt = Clock::time_point::max();
};

}  // namespace velkor::fake
