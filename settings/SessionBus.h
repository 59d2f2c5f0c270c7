// SPDX-License-Identifier: MIT
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// The user's D-Bus session bus, reached without ever starting one (no dbus-launch, no X11
// autolaunch), with every step bounded so that a hung bus cannot hold the caller.
namespace velkor::settings {

// The session bus address as GLib would find it, without GLib's last resort of running
// dbus-launch: the environment variable, or the socket in the user's runtime directory.
[[nodiscard]] std::optional<std::string> SessionBusAddress();

// Connects to the bus at address and says Hello, each step bounded by timeout and by
// cancellable. nullptr on failure, with GLib's reason in *error when error is given.
[[nodiscard]] GDBusConnection* ConnectToBus(const std::string& address, std::chrono::milliseconds timeout,
                                            GCancellable* cancellable, std::string* error = nullptr);

// Closes and releases a connection made by ConnectToBus.
void CloseBus(GDBusConnection* bus);

// Cancels a GCancellable when the timeout passes before the guarded call ends.
class CancelAfter {
 public:
  explicit CancelAfter(std::chrono::milliseconds timeout);
  ~CancelAfter();
  CancelAfter(const CancelAfter&) = delete;
  CancelAfter& operator=(const CancelAfter&) = delete;

  [[nodiscard]] GCancellable* get() const { return m_cancellable; }

 private:
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_finished = false;
  GCancellable* m_cancellable;
  std::thread m_thread;
};

}  // namespace velkor::settings
