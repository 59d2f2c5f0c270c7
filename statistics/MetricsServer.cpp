// SPDX-License-Identifier: MIT
#include "statistics/MetricsServer.h"

#include <httplib.h>

#include <chrono>
#include <future>
#include <thread>

#include "statistics/ListenSocketOptions.h"
#include "statistics/PrometheusText.h"

namespace velkor::statistics {

struct MetricsServer::Impl {
  SnapshotProvider provider;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::future<void> finished;
};

MetricsServer::MetricsServer(SnapshotProvider provider) : m_impl(std::make_unique<Impl>()) {
  m_impl->provider = std::move(provider);
}

MetricsServer::~MetricsServer() { Stop(); }

ServerStart MetricsServer::Start(const std::string& host, int port) {
  if (m_impl->server) return {false, 0, "统计服务已经在运行"};
  auto server = std::make_unique<httplib::Server>();
  // One connection at a time is plenty for a scraper and keeps the threads few.
  server->new_task_queue = [] { return new httplib::ThreadPool(1); };
  server->set_keep_alive_max_count(1);
  server->set_read_timeout(2, 0);
  server->set_write_timeout(2, 0);
  server->set_payload_max_length(4096);
  // Instead of the library's default, which would let a second program share the port.
  server->set_socket_options([](socket_t socket) { SetListenSocketOptions(static_cast<std::uintptr_t>(socket)); });
  server->Get("/metrics", [this](const httplib::Request&, httplib::Response& response) {
    response.set_content(PrometheusText(m_impl->provider()), kPrometheusContentType);
  });

  const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  int bound = port;
  if (port == 0) {
    bound = server->bind_to_any_port(host);
    if (bound < 0) return {false, 0, "无法在 " + shown + " 上监听统计服务（地址不可用）"};
  } else if (!server->bind_to_port(host, port)) {
    return {false, 0, "无法在 " + shown + ":" + std::to_string(port) + " 上监听统计服务（地址不可用或端口已被占用）"};
  }

  std::promise<void> done;
  m_impl->finished = done.get_future();
  m_impl->thread = std::thread([raw = server.get(), done = std::move(done)]() mutable {
    raw->listen_after_bind();
    done.set_value();
  });
  m_impl->server = std::move(server);
  return {true, bound, {}};
}

void MetricsServer::Stop() {
  if (!m_impl->server) return;
  // The server ignores a stop that comes before its thread has entered the accept loop,
  // so the stop waits for the loop to run (or to have ended) and is given once.
  for (;;) {
    if (m_impl->server->is_running()) {
      m_impl->server->stop();
      m_impl->finished.wait();
      break;
    }
    if (m_impl->finished.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready) break;
  }
  m_impl->thread.join();
  m_impl->server.reset();
}

}  // namespace velkor::statistics
