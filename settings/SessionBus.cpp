// SPDX-License-Identifier: MIT
#include "settings/SessionBus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

namespace velkor::settings {

// An explicit address wins unless it asks for autolaunch, which would start a bus. Otherwise a
// socket at $XDG_RUNTIME_DIR/bus is used: for example, /run/user/1000 gives
// unix:path=/run/user/1000/bus.
std::optional<std::string> SessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') {
    if (std::string_view(address).find("autolaunch:") != std::string_view::npos) return std::nullopt;
    return std::string(address);
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return std::nullopt;
  const std::string socket = std::string(runtime) + "/bus";
  struct stat st {};
  if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
  // Escaped because D-Bus address values reserve characters such as commas and semicolons.
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string result = std::string("unix:path=") + escaped;
  g_free(escaped);
  return result;
}

GDBusConnection* ConnectToBus(const std::string& address, std::chrono::milliseconds timeout, GCancellable* cancellable,
                              std::string* error) {
  // Copies the GLib message into *error when one is asked for, then frees the GError either way.
  const auto fail = [&](GError* reason) -> GDBusConnection* {
    if (error != nullptr) *error = reason != nullptr ? reason->message : "unknown error";
    if (reason != nullptr) g_error_free(reason);
    return nullptr;
  };
  GError* reason = nullptr;
  // Not G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION: GLib would then send Hello with
  // the 25-second default and no cancellable; it is sent below with our bound instead.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(), G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr, cancellable, &reason);
  if (bus == nullptr) return fail(reason);
  // Hello registers the connection with the bus and must come before any other call; its reply,
  // the unique name, is discarded.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", nullptr,
      G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, static_cast<int>(timeout.count()), cancellable, &reason);
  // The half-open connection is closed before the failure is reported.
  if (reply == nullptr) {
    CloseBus(bus);
    return fail(reason);
  }
  g_variant_unref(reply);
  return bus;
}

void CloseBus(GDBusConnection* bus) {
  if (bus == nullptr) return;
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
}

// The thread waits up to timeout for the destructor's flag. The predicate also covers a flag set
// before the wait begins, and only a wait that runs to the full timeout cancels.
CancelAfter::CancelAfter(std::chrono::milliseconds timeout)
    : m_cancellable(g_cancellable_new()), m_thread([this, timeout] {
        std::unique_lock lock(m_mutex);
        if (!m_done.wait_for(lock, timeout, [this] { return m_finished; })) g_cancellable_cancel(m_cancellable);
      }) {}

CancelAfter::~CancelAfter() {
  {
    std::lock_guard lock(m_mutex);
    m_finished = true;
  }
  m_done.notify_all();
  // Joined before the unref so the thread never touches a freed cancellable.
  m_thread.join();
  g_object_unref(m_cancellable);
}

}  // namespace velkor::settings
