// SPDX-License-Identifier: MIT
#include "notify/DesktopChannel.h"

#include <gio/gio.h>

#include <cstring>
#include <optional>
#include <utility>

#include "notify/Utf8Text.h"
#include "settings/SessionBus.h"

namespace velkor::notify {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kAppName[] = "维柯抢任务";

// Releases a GError and tells what it was about.
struct BusError {
  GError* error = nullptr;
  ~BusError() {
    if (error != nullptr) g_error_free(error);
  }
  bool IsRemote(const char* name) const {
    if (error == nullptr || !g_dbus_error_is_remote_error(error)) return false;
    gchar* remote = g_dbus_error_get_remote_error(error);
    const bool same = remote != nullptr && std::strcmp(remote, name) == 0;
    g_free(remote);
    return same;
  }
  std::string Message() const { return error != nullptr ? error->message : "unknown error"; }
};

GVariant* Call(GDBusConnection* bus, const char* method, GVariant* parameters, const char* replyType, int timeoutMs,
               GCancellable* cancellable, BusError& error) {
  return g_dbus_connection_call_sync(bus, kService, kPath, kService, method, parameters, G_VARIANT_TYPE(replyType),
                                     G_DBUS_CALL_FLAGS_NONE, timeoutMs, cancellable, &error.error);
}

// Whether the service reads markup in the body, so that "<" in a page's text must be escaped.
bool ReadsBodyMarkup(GDBusConnection* bus, int timeoutMs, GCancellable* cancellable) {
  BusError error;
  GVariant* reply = Call(bus, "GetCapabilities", nullptr, "(as)", timeoutMs, cancellable, error);
  if (reply == nullptr) return true;  // escaping is the safe guess
  bool markup = false;
  GVariantIter* names = nullptr;
  g_variant_get(reply, "(as)", &names);
  const gchar* name = nullptr;
  while (g_variant_iter_next(names, "&s", &name)) {
    if (std::strcmp(name, "body-markup") == 0) markup = true;
  }
  g_variant_iter_free(names);
  g_variant_unref(reply);
  return markup;
}

bool IsUrgent(NotificationKind kind) { return kind != NotificationKind::Test && kind != NotificationKind::Reachable; }

}  // namespace

DesktopChannel::DesktopChannel(ChannelOptions options) : m_options(std::move(options)) {}

DeliveryResult DesktopChannel::Deliver(const Notification& notification, std::stop_token stop) {
  using Outcome = DeliveryResult::Outcome;
  std::optional<std::string> address =
      m_options.sessionBusAddress.empty() ? settings::SessionBusAddress() : m_options.sessionBusAddress;
  if (!address) return {Outcome::Refused, "没有桌面会话（找不到 D-Bus 会话总线）"};

  // Three steps (connect, capabilities, notify), each bounded; a stop cancels whichever runs.
  const settings::CancelAfter guard(m_options.busTimeout * 3);
  const std::stop_callback cancel(stop, [c = guard.get()] { g_cancellable_cancel(c); });
  const int timeoutMs = static_cast<int>(m_options.busTimeout.count());
  std::string reason;
  GDBusConnection* bus = settings::ConnectToBus(*address, m_options.busTimeout, guard.get(), &reason);
  if (bus == nullptr) {
    if (stop.stop_requested()) return {Outcome::Stopped, "已停止"};
    return {Outcome::Refused, "连接不上桌面会话总线（" + reason + "）"};
  }

  const std::string summary = kAppName + std::string("：") + std::string(Title(notification.kind));
  std::string body = ValidUtf8(notification.text);
  if (ReadsBodyMarkup(bus, timeoutMs, guard.get())) {
    gchar* escaped = g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size()));
    body = escaped;
    g_free(escaped);
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("velkor-grabber"));
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(IsUrgent(notification.kind) ? 2 : 1));
  BusError error;
  GVariant* reply = Call(bus, "Notify",
                         g_variant_new("(susss@asa{sv}i)", kAppName, 0u, "", summary.c_str(), body.c_str(),
                                       g_variant_new_strv(nullptr, 0), &hints, -1),
                         "(u)", timeoutMs, guard.get(), error);
  settings::CloseBus(bus);
  if (reply != nullptr) {
    g_variant_unref(reply);
    return DeliveryResult::Delivered();
  }
  if (stop.stop_requested()) return {Outcome::Stopped, "已停止"};
  if (error.IsRemote("org.freedesktop.DBus.Error.ServiceUnknown")) {
    return {Outcome::Refused, "桌面没有通知服务"};
  }
  return {Outcome::Refused, "桌面通知服务没有回答（" + error.Message() + "）"};
}

}  // namespace velkor::notify
