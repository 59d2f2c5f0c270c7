// SPDX-License-Identifier: MIT
#include "tools/fake-platform/RecordingServer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <list>

namespace velkor::fake {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using sockets::Ready;

}  // namespace

// One thread per connection, so that idle kept-alive connections never starve new ones
// (httplib's fixed pool would); finished threads are joined as new ones start.
class RecordingServer::Workers {
 public:
  void Run(std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    Reap();
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_workers.push_back(Worker{std::thread([fn = std::move(fn), done] {
                                 fn();
                                 done->store(true);
                               }),
                               done});
  }
  void JoinAll() {
    std::list<Worker> workers;
    {
      std::lock_guard lock(m_mutex);
      workers.swap(m_workers);
    }
    for (auto& w : workers) w.thread.join();
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void Reap() {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
      if (it->done->load()) {
        it->thread.join();
        it = m_workers.erase(it);
      } else {
        ++it;
      }
    }
  }
  std::mutex m_mutex;
  std::list<Worker> m_workers;
};

// The state of one TCP connection while its thread serves it.
struct Exchange::Connection {
  sockets::Socket socket = sockets::kNoSocket;
  const std::atomic<bool>* stopping = nullptr;  // the server's
  int id = 0;
  std::string raw;                 // bytes handed to httplib for the request under way
  Clock::time_point arrival{};     // receipt of the first of them
  bool abort = false;              // answer nothing more, close
  bool answered = false;           // the handler wrote the answer itself; httplib's is dropped
  int requests = 0;                // requests served on this connection before the current one
  std::atomic<bool> reset{false};  // reset: nothing more goes out, no orderly close
};

namespace {

thread_local RecordingServer* t_server = nullptr;
thread_local Exchange::Connection* t_connection = nullptr;

// Waits for the connection's socket in short slices, so that a reset or a stop ends the
// wait at once even where a reset cannot interrupt a poll (Winsock: there the connection's
// own thread closes it with the reset).
bool WaitFor(const Exchange::Connection& conn, Ready ready, int timeoutMs) {
  constexpr int kSliceMs = 50;
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (conn.reset || (conn.stopping != nullptr && conn.stopping->load())) return false;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    if (sockets::WaitReady(conn.socket, ready, static_cast<int>(std::min<long long>(left, kSliceMs)))) return true;
  }
}

// A stream over the client socket that buffers like httplib's own socket stream and
// copies every byte it hands to httplib into the connection's raw record. httplib reads
// a request exactly (line by line, then Content-Length bytes), so the bytes handed over
// between two requests are that request's bytes.
class TapStream final : public httplib::Stream {
 public:
  explicit TapStream(Exchange::Connection& conn) : m_conn(conn) {}

  bool is_readable() const override { return m_offset < m_size || WaitFor(m_conn, Ready::ToRead, kReadTimeoutMs); }
  bool is_writable() const override { return !m_conn.abort && WaitFor(m_conn, Ready::ToWrite, kWriteTimeoutMs); }

  ssize_t read(char* ptr, size_t size) override {
    if (m_offset >= m_size) {
      if (!WaitFor(m_conn, Ready::ToRead, kReadTimeoutMs)) return -1;
      const long n = sockets::Receive(m_conn.socket, m_buffer.data(), m_buffer.size());
      if (n <= 0) return n;
      m_offset = 0;
      m_size = static_cast<size_t>(n);
      m_receivedAt = Clock::now();
    }
    const size_t count = std::min(size, m_size - m_offset);
    std::memcpy(ptr, m_buffer.data() + m_offset, count);
    if (m_conn.raw.empty()) {
      m_conn.arrival = m_receivedAt;
      m_inMethod = true;
    }
    m_conn.raw.append(ptr, count);
    // httplib knows the methods in capitals only; it gets "post" as "POST", while the
    // record keeps what was sent.
    for (size_t i = 0; i < count && m_inMethod; ++i) {
      if (ptr[i] == ' ' || ptr[i] == '\r' || ptr[i] == '\n') {
        m_inMethod = false;
      } else if (ptr[i] >= 'a' && ptr[i] <= 'z') {
        ptr[i] = static_cast<char>(ptr[i] - 'a' + 'A');
      }
    }
    m_offset += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (m_conn.abort) return -1;
    if (m_conn.answered) return static_cast<ssize_t>(size);  // the handler's own bytes were the answer
    if (!WaitFor(m_conn, Ready::ToWrite, kWriteTimeoutMs)) return -1;
    return sockets::Send(m_conn.socket, ptr, size, true);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { sockets::AddressOf(m_conn.socket, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { sockets::AddressOf(m_conn.socket, false, ip, port); }
  ::socket_t socket() const override { return static_cast<::socket_t>(m_conn.socket); }

  bool HasBuffered() const { return m_offset < m_size; }

 private:
  static constexpr int kReadTimeoutMs = 5000;
  static constexpr int kWriteTimeoutMs = 5000;
  Exchange::Connection& m_conn;
  std::array<char, 4096> m_buffer{};
  size_t m_offset = 0;
  size_t m_size = 0;
  Clock::time_point m_receivedAt{};
  bool m_inMethod = false;
};

}  // namespace

class RecordingServer::TapServer final : public httplib::Server {
 public:
  explicit TapServer(RecordingServer& owner) : m_owner(owner) {}

  // Serves one accepted connection until it closes, then closes it.
  void Serve(sockets::Socket sock) {
    Connection conn;
    conn.socket = sock;
    conn.stopping = &m_owner.m_stopping;
    if (m_owner.RegisterConnection(conn) != 0) {
      TapStream stream(conn);
      t_server = &m_owner;
      t_connection = &conn;
      const int idleMs = static_cast<int>(std::chrono::milliseconds(m_owner.m_keepAliveTimeout).count());
      while (!m_owner.stopping() && !conn.reset && (stream.HasBuffered() || WaitFor(conn, Ready::ToRead, idleMs))) {
        bool closed = false;
        const bool ret = process_request(stream, false, closed, nullptr);
        // A request httplib answered without a handler (a malformed one) is recorded too.
        if (conn.raw.find("\r\n\r\n") != std::string::npos || conn.raw.find("\n\n") != std::string::npos) {
          m_owner.RecordRaw(conn);
        }
        conn.raw.clear();
        conn.answered = false;
        ++conn.requests;
        if (!ret || closed || conn.abort) break;
      }
      t_server = nullptr;
      t_connection = nullptr;
      m_owner.UnregisterConnection(conn);
    }
    if (!conn.reset) sockets::ShutdownBoth(sock);  // a reset connection is gone already
    sockets::Close(sock);
  }

 private:
  RecordingServer& m_owner;
};

void Exchange::CloseWithoutAnswer() {
  if (m_connection == nullptr) return;
  m_connection->abort = true;
  sockets::ShutdownBoth(m_connection->socket);
}

bool Exchange::Wait(std::chrono::milliseconds delay) { return m_server.WaitStoppable(m_connection, delay); }

bool Exchange::Reused() const { return m_connection != nullptr && m_connection->requests > 0; }

bool Exchange::Send(std::string_view bytes) {
  return m_connection != nullptr && m_server.SendRaw(*m_connection, bytes);
}

void Exchange::Reset() {
  if (m_connection == nullptr) return;
  std::lock_guard lock(m_server.m_connectionMutex);
  m_server.ResetConnection(*m_connection);
  m_connection->abort = true;
}

RecordingServer::RecordingServer(Handler handler, std::chrono::seconds keepAliveTimeout)
    : m_handler(std::move(handler)),
      m_keepAliveTimeout(keepAliveTimeout),
      m_server(std::make_unique<TapServer>(*this)),
      m_workers(std::make_unique<Workers>()) {
  auto dispatch = [this](const httplib::Request& req, httplib::Response& res) { Dispatch(req, res); };
  const std::string all = ".*";
  m_server->Get(all, dispatch);
  m_server->Post(all, dispatch);
  m_server->Put(all, dispatch);
  m_server->Patch(all, dispatch);
  m_server->Delete(all, dispatch);
  m_server->Options(all, dispatch);
  m_server->set_keep_alive_max_count(1000000);
  m_server->set_keep_alive_timeout(keepAliveTimeout.count());
}

RecordingServer::~RecordingServer() { Stop(); }

bool RecordingServer::OpenListener() {
  int port = m_port;
  const sockets::Socket fd = sockets::Listen(m_host, port, SOMAXCONN);
  if (fd == sockets::kNoSocket) return false;
  m_port = port;
  m_listenFd = fd;
  return true;
}

bool RecordingServer::Start(const std::string& host, int port) {
  if (port < 0 || port > 65535) return false;
  std::lock_guard lock(m_connectionMutex);
  m_host = host;
  m_port = port;
  if (!OpenListener()) {
    m_port = 0;
    return false;
  }
  m_waker = std::make_unique<sockets::Waker>();
  m_listenThread = std::thread([this] { AcceptLoop(); });
  return true;
}

void RecordingServer::Wake() {
  if (m_waker) m_waker->Wake();
}

// The accept thread owns the listening socket: it closes and opens it as asked (a socket
// polled by one thread must not be closed by another) and hands each connection to a
// thread of its own.
void RecordingServer::AcceptLoop() {
  std::unique_lock lock(m_connectionMutex);
  while (!m_stopping) {
    if (!m_wantListening && Clock::now() >= m_listenAgainAt) {
      m_wantListening = true;
      m_listenAgainAt = Clock::time_point::max();
    }
    if (m_wantListening && m_listenFd == sockets::kNoSocket) {
      if (OpenListener()) m_listenerChanged.notify_all();
    } else if (!m_wantListening && m_listenFd != sockets::kNoSocket) {
      sockets::Close(m_listenFd);
      m_listenFd = sockets::kNoSocket;
      ++m_listenerCloses;
      m_listenerChanged.notify_all();
    }
    int timeoutMs = -1;
    if (m_wantListening && m_listenFd == sockets::kNoSocket) {
      timeoutMs = 20;  // somebody holds the port for now: try again soon
    } else if (m_listenAgainAt != Clock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_listenAgainAt - Clock::now()).count();
      timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, 60000));
    }
    const sockets::Socket listenFd = m_listenFd;
    lock.unlock();
    const int ready = sockets::WaitReadable(m_waker->handle(), listenFd, timeoutMs);
    if ((ready & 1) != 0) m_waker->Drain();
    if ((ready & 2) != 0) {
      const sockets::Socket sock = sockets::Accept(listenFd, true);
      if (sock != sockets::kNoSocket) m_workers->Run([this, sock] { m_server->Serve(sock); });
    }
    lock.lock();
  }
  if (m_listenFd != sockets::kNoSocket) {
    sockets::Close(m_listenFd);
    m_listenFd = sockets::kNoSocket;
  }
  m_listenerChanged.notify_all();
}

void RecordingServer::Stop() {
  {
    std::lock_guard lock(m_connectionMutex);
    m_stopping = true;
    for (const auto& [sock, conn] : m_live) sockets::ShutdownBoth(sock);
    Wake();
  }
  m_stopSignal.notify_all();
  m_listenerChanged.notify_all();
  if (m_listenThread.joinable()) m_listenThread.join();
  m_workers->JoinAll();
  m_waker.reset();
}

void RecordingServer::Refuse(std::chrono::milliseconds listenAgainAfter) {
  std::unique_lock lock(m_connectionMutex);
  if (m_stopping || !m_listenThread.joinable()) return;
  m_wantListening = false;
  m_listenAgainAt = listenAgainAfter.count() > 0 ? Clock::now() + listenAgainAfter : Clock::time_point::max();
  const bool wasListening = m_listenFd != sockets::kNoSocket;
  const int closes = m_listenerCloses;
  Wake();
  // Closed (and, after a short pause, maybe opened again already).
  m_listenerChanged.wait_for(lock, 2s, [&] { return m_stopping || !wasListening || m_listenerCloses != closes; });
  for (const auto& [sock, conn] : m_live) ResetConnection(*conn);
  m_stopSignal.notify_all();
}

bool RecordingServer::Listen() {
  std::unique_lock lock(m_connectionMutex);
  if (m_stopping) return false;
  m_wantListening = true;
  m_listenAgainAt = Clock::time_point::max();
  Wake();
  return m_listenerChanged.wait_for(lock, 1s, [&] { return m_stopping || m_listenFd != sockets::kNoSocket; }) && !m_stopping;
}

bool RecordingServer::refusing() const {
  std::lock_guard lock(m_connectionMutex);
  return !m_wantListening;
}

void RecordingServer::ResetConnection(Connection& conn) {
  if (conn.reset.exchange(true)) return;
  // Where the reset cannot be sent now, the connection's own thread, whose waits end on
  // the reset flag, sends it as it closes the socket.
  (void)sockets::ResetNow(conn.socket);
}

int RecordingServer::RegisterConnection(Connection& conn) {
  std::lock_guard lock(m_connectionMutex);
  if (m_stopping) return 0;
  conn.id = m_nextConnectionId++;
  m_live[conn.socket] = &conn;
  // Accepted just before the listener closed: the refusal cuts it too.
  if (!m_wantListening) ResetConnection(conn);
  return conn.id;
}

void RecordingServer::UnregisterConnection(Connection& conn) {
  std::lock_guard lock(m_connectionMutex);
  m_live.erase(conn.socket);
}

bool RecordingServer::WaitStoppable(Connection* conn, std::chrono::milliseconds delay) {
  std::unique_lock lock(m_connectionMutex);
  return !m_stopSignal.wait_for(lock, delay,
                                [&] { return m_stopping.load() || (conn != nullptr && conn->reset.load()); });
}

bool RecordingServer::SendRaw(Connection& conn, std::string_view bytes) {
  conn.answered = true;
  auto lastProgress = Clock::now();
  while (!bytes.empty()) {
    if (m_stopping || conn.reset || conn.abort) return false;
    // Short slices, so that a stop or a reset ends a write the client does not read.
    if (!sockets::WaitReady(conn.socket, Ready::ToWrite, 100)) {
      if (Clock::now() - lastProgress > 5s) return false;
      continue;
    }
    const long n = sockets::Send(conn.socket, bytes.data(), bytes.size(), false);
    if (n < 0 && sockets::WouldBlock()) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
    lastProgress = Clock::now();
  }
  return true;
}

RecordedRequest RecordingServer::FromRaw(Connection& conn, const httplib::Request* req) {
  RecordedRequest record;
  std::string_view raw = conn.raw;
  size_t headEnd = raw.find("\r\n\r\n");
  size_t bodyStart = headEnd == std::string_view::npos ? raw.size() : headEnd + 4;
  if (headEnd == std::string_view::npos) {
    headEnd = raw.find("\n\n");
    if (headEnd != std::string_view::npos) bodyStart = headEnd + 2;
  }
  if (!ParseRequestHead(raw.substr(0, std::min(headEnd, raw.size())), record) && req != nullptr) {
    record.method = req->method;
    record.target = req->target;
  }
  // A chunked body arrives framed; record what the framing carried.
  const bool chunked = req != nullptr && req->has_header("Transfer-Encoding");
  record.body = chunked ? req->body : std::string(raw.substr(std::min(bodyStart, raw.size())));
  record.arrival = conn.arrival;
  record.connectionId = conn.id;
  conn.raw.clear();
  return record;
}

void RecordingServer::RecordRaw(Connection& conn) { Record(FromRaw(conn, nullptr)); }

void RecordingServer::Dispatch(const httplib::Request& req, httplib::Response& res) {
  Connection* conn = t_server == this ? t_connection : nullptr;
  RecordedRequest record;
  if (conn != nullptr) {
    record = FromRaw(*conn, &req);
  } else {
    record.method = req.method;
    record.target = req.target;
    for (const auto& [name, value] : req.headers) record.headerLines.push_back(name + ": " + value);
    record.body = req.body;
    record.arrival = Clock::now();
  }
  Record(record);
  Exchange exchange(*this, conn);
  if (m_handler) m_handler(record, req, res, exchange);
}

void RecordingServer::Record(const RecordedRequest& request) {
  {
    std::lock_guard lock(m_recordMutex);
    m_requests.push_back(request);
  }
  m_recordChanged.notify_all();
}

std::vector<RecordedRequest> RecordingServer::Requests() const {
  std::lock_guard lock(m_recordMutex);
  return m_requests;
}

std::size_t RecordingServer::RequestCount() const {
  std::lock_guard lock(m_recordMutex);
  return m_requests.size();
}

bool RecordingServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_recordMutex);
  return m_recordChanged.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

void RecordingServer::ClearRequests() {
  std::lock_guard lock(m_recordMutex);
  m_requests.clear();
}

}  // namespace velkor::fake
