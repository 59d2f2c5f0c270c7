// SPDX-License-Identifier: MIT
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velkor::notify::testing {

// A desktop notification service (org.freedesktop.Notifications) on a test's private bus,
// served from a thread of the test with a main context of its own. Records every Notify.
class FakeNotificationService {
 public:
  struct Options {
    bool bodyMarkup = false;  // announces the "body-markup" capability
    bool silent = false;      // takes Notify calls and never answers them
  };
  struct Received {
    std::string appName;
    std::string summary;
    std::string body;
    std::string desktopEntry;
    int urgency = -1;
    int expireTimeout = 0;
  };

  FakeNotificationService(const std::string& busAddress, Options options);
  ~FakeNotificationService();
  FakeNotificationService(const FakeNotificationService&) = delete;
  FakeNotificationService& operator=(const FakeNotificationService&) = delete;

  // True once the service owns its name on the bus.
  [[nodiscard]] bool ready() const;
  [[nodiscard]] std::vector<Received> received() const;
  [[nodiscard]] bool WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  void Serve(const std::string& busAddress);

  Options m_options;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  bool m_ready = false;
  bool m_done = false;
  GMainLoop* m_loop = nullptr;
  std::vector<Received> m_received;
  std::vector<GDBusMethodInvocation*> m_unanswered;
  std::thread m_thread;
};

}  // namespace velkor::notify::testing
