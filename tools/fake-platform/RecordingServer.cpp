// SPDX-License-Identifier: MIT
#include "tools/fake-platform/RecordingServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <list>

namespace velkor::fake {

namespace {

using Clock = std::chrono::steady_clock;

bool PollFor(int socket, short events, int timeoutMs) {
  pollfd pfd{socket, events, 0};
  for (;;) {
    const int n = ::poll(&pfd, 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

void AddressOf(int socket, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof(addr);
  const int rc = peer ? ::getpeername(socket, reinterpret_cast<sockaddr*>(&addr), &len)
                      : ::getsockname(socket, reinterpret_cast<sockaddr*>(&addr), &len);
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

// One thread per connection, so that idle kept-alive connections never starve new ones
// (httplib's fixed pool would); finished threads are joined as new ones start.
class ThreadPerConnection final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override {
    std::lock_guard lock(m_mutex);
    Reap();
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_workers.push_back(Worker{std::thread([fn = std::move(fn), done] {
                                 fn();
                                 done->store(true);
                               }),
                               done});
  }
  void shutdown() override {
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

}  // namespace

// The state of one TCP connection while its thread serves it.
struct RecordingServer::Connection {
  int socket = -1;
  int id = 0;
  std::string raw;              // bytes handed to httplib for the request under way
  Clock::time_point arrival{};  // receipt of the first of them
  bool abort = false;           // answer nothing, close
};

namespace {

thread_local RecordingServer* t_server = nullptr;
thread_local void* t_connection = nullptr;

// A stream over the client socket that buffers like httplib's own socket stream and
// copies every byte it hands to httplib into the connection's raw record. httplib reads
// a request exactly (line by line, then Content-Length bytes), so the bytes handed over
// between two requests are that request's bytes.
class TapStream final : public httplib::Stream {
 public:
  TapStream(int socket, std::string& raw, Clock::time_point& arrival, const bool& abort)
      : m_socket(socket), m_raw(raw), m_arrival(arrival), m_abort(abort) {}

  bool is_readable() const override { return m_offset < m_size || PollFor(m_socket, POLLIN, kReadTimeoutMs); }
  bool is_writable() const override { return !m_abort && PollFor(m_socket, POLLOUT, kWriteTimeoutMs); }

  ssize_t read(char* ptr, size_t size) override {
    if (m_offset >= m_size) {
      if (!PollFor(m_socket, POLLIN, kReadTimeoutMs)) return -1;
      ssize_t n;
      do {
        n = ::recv(m_socket, m_buffer.data(), m_buffer.size(), 0);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      m_offset = 0;
      m_size = static_cast<size_t>(n);
      m_receivedAt = Clock::now();
    }
    const size_t count = std::min(size, m_size - m_offset);
    std::memcpy(ptr, m_buffer.data() + m_offset, count);
    if (m_raw.empty()) {
      m_arrival = m_receivedAt;
      m_inMethod = true;
    }
    m_raw.append(ptr, count);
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
    if (m_abort) return -1;
    if (!PollFor(m_socket, POLLOUT, kWriteTimeoutMs)) return -1;
    ssize_t n;
    do {
      n = ::send(m_socket, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { AddressOf(m_socket, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { AddressOf(m_socket, false, ip, port); }
  ::socket_t socket() const override { return m_socket; }

  bool HasBuffered() const { return m_offset < m_size; }

 private:
  static constexpr int kReadTimeoutMs = 5000;
  static constexpr int kWriteTimeoutMs = 5000;
  int m_socket;
  std::string& m_raw;
  Clock::time_point& m_arrival;
  const bool& m_abort;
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

 private:
  bool process_and_close_socket(::socket_t sock) override {
    bool ret = false;
    const int id = m_owner.RegisterConnection(sock);
    if (id != 0) {
      Connection conn;
      conn.socket = sock;
      conn.id = id;
      TapStream stream(sock, conn.raw, conn.arrival, conn.abort);
      t_server = &m_owner;
      t_connection = &conn;
      const int idleMs = static_cast<int>(std::chrono::milliseconds(m_owner.m_keepAliveTimeout).count());
      while (!m_owner.stopping() && (stream.HasBuffered() || PollFor(sock, POLLIN, idleMs))) {
        bool closed = false;
        ret = process_request(stream, false, closed, nullptr);
        // A request httplib answered without a handler (a malformed one) is recorded too.
        if (conn.raw.find("\r\n\r\n") != std::string::npos || conn.raw.find("\n\n") != std::string::npos) {
          m_owner.RecordRaw(conn);
        }
        conn.raw.clear();
        if (!ret || closed || conn.abort) break;
      }
      t_server = nullptr;
      t_connection = nullptr;
      m_owner.UnregisterConnection(sock);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ret;
  }

  RecordingServer& m_owner;
};

void Exchange::CloseWithoutAnswer() {
  m_abort = true;
  ::shutdown(m_socket, SHUT_RDWR);
}

bool Exchange::Wait(std::chrono::milliseconds delay) { return m_server.WaitStoppable(delay); }

RecordingServer::RecordingServer(Handler handler, std::chrono::seconds keepAliveTimeout)
    : m_handler(std::move(handler)),
      m_keepAliveTimeout(keepAliveTimeout),
      m_server(std::make_unique<TapServer>(*this)) {
  auto dispatch = [this](const httplib::Request& req, httplib::Response& res) { Dispatch(req, res); };
  const std::string all = ".*";
  m_server->Get(all, dispatch);
  m_server->Post(all, dispatch);
  m_server->Put(all, dispatch);
  m_server->Patch(all, dispatch);
  m_server->Delete(all, dispatch);
  m_server->Options(all, dispatch);
  m_server->new_task_queue = [] { return new ThreadPerConnection; };
  m_server->set_tcp_nodelay(true);
  m_server->set_keep_alive_max_count(1000000);
  m_server->set_keep_alive_timeout(keepAliveTimeout.count());
  // SO_REUSEADDR only: httplib's default adds SO_REUSEPORT, which would let a second fake
  // platform bind the same port silently.
  m_server->set_socket_options([](::socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
}

RecordingServer::~RecordingServer() { Stop(); }

bool RecordingServer::Start(const std::string& host, int port) {
  if (port == 0) {
    const int bound = m_server->bind_to_any_port(host);
    if (bound <= 0) return false;
    m_port = bound;
  } else {
    if (!m_server->bind_to_port(host, port)) return false;
    m_port = port;
  }
  m_listenThread = std::thread([this] { m_server->listen_after_bind(); });
  // httplib's stop() does nothing until the accept loop runs; wait for it (bounded), so
  // that a Stop() right after Start() cannot miss it. Connections queue meanwhile.
  for (int i = 0; i < 5000 && !m_server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void RecordingServer::Stop() {
  {
    std::lock_guard lock(m_connectionMutex);
    m_stopping = true;
    for (int sock : m_liveSockets) ::shutdown(sock, SHUT_RDWR);
  }
  m_stopSignal.notify_all();
  m_server->stop();
  if (m_listenThread.joinable()) m_listenThread.join();
}

int RecordingServer::RegisterConnection(int socket) {
  std::lock_guard lock(m_connectionMutex);
  if (m_stopping) return 0;
  m_liveSockets.insert(socket);
  return m_nextConnectionId++;
}

void RecordingServer::UnregisterConnection(int socket) {
  std::lock_guard lock(m_connectionMutex);
  m_liveSockets.erase(socket);
}

bool RecordingServer::WaitStoppable(std::chrono::milliseconds delay) {
  std::unique_lock lock(m_connectionMutex);
  return !m_stopSignal.wait_for(lock, delay, [this] { return m_stopping.load(); });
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
  auto* conn = static_cast<Connection*>(t_server == this ? t_connection : nullptr);
  RecordedRequest record;
  bool abortDummy = false;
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
  Exchange exchange(*this, conn != nullptr ? conn->socket : -1, conn != nullptr ? conn->abort : abortDummy);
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
