// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "statistics/Snapshot.h"

namespace velkor::statistics {

// Gives the counters of the current (or the last) run; called on the server's thread.
using SnapshotProvider = std::function<Snapshot()>;

struct [[nodiscard]] ServerStart {
  bool ok = false;
  int port = 0;       // the port listened on, also when 0 was asked for
  std::string error;  // Chinese, UTF-8
};

// Serves the snapshot in the Prometheus text format at GET /metrics, on a thread of its
// own; every other path or method is answered 404. One connection is served at a time,
// each closed after its answer, so a stop never waits for an idle client for longer than
// the read time-out of two seconds.
class MetricsServer {
 public:
  explicit MetricsServer(SnapshotProvider provider);
  ~MetricsServer();
  MetricsServer(const MetricsServer&) = delete;
  MetricsServer& operator=(const MetricsServer&) = delete;

  // Binds host:port (port 0: a free port chosen by the system) and starts serving.
  // Fails when already started or when the address cannot be bound.
  ServerStart Start(const std::string& host, int port);

  // Stops serving and waits for the thread; harmless when not started.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace velkor::statistics
