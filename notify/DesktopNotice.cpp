// SPDX-License-Identifier: MIT
#include "notify/DesktopNotice.h"

#include <gio/gio.h>

#include <cstring>
#include <optional>
#include <utility>

#include "notify/Utf8Text.h"
#include "settings/SessionBus.h"

namespace velkor::notify {
namespace {

using Outcome = DeliveryResult::Outcome;

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";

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

// A connection to the session bus for one exchange of `steps` calls; a stop or the time-out
// cancels whichever of its steps runs.
class Exchange {
 public:
  Exchange(const ChannelOptions& options, int steps, std::stop_token stop)
      : m_guard(options.busTimeout * steps),
        m_cancel(stop, Canceller{m_guard.get()}),
        m_stop(std::move(stop)),
        m_timeoutMs(static_cast<int>(options.busTimeout.count())) {
    const std::optional<std::string> address =
        options.sessionBusAddress.empty() ? settings::SessionBusAddress() : options.sessionBusAddress;
    if (!address) {
      m_failure = {Outcome::Refused, "没有桌面会话（找不到 D-Bus 会话总线）"};
      return;
    }
    std::string reason;
    m_bus = settings::ConnectToBus(*address, options.busTimeout, m_guard.get(), &reason);
    if (m_bus != nullptr) return;
    m_failure = Stopped() ? DeliveryResult{Outcome::Stopped, "已停止"}
                          : DeliveryResult{Outcome::Refused, "连接不上桌面会话总线（" + reason + "）"};
  }
  ~Exchange() {
    if (m_bus != nullptr) settings::CloseBus(m_bus);
  }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // The bus, or nullptr when it could not be reached (failure() says why).
  [[nodiscard]] GDBusConnection* bus() const { return m_bus; }
  [[nodiscard]] const DeliveryResult& failure() const { return m_failure; }

  GVariant* Call(const char* method, GVariant* parameters, const char* replyType, BusError& error) const {
    return g_dbus_connection_call_sync(m_bus, kService, kPath, kService, method, parameters,
                                       G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, m_timeoutMs,
                                       m_guard.get(), &error.error);
  }

  // Whether the service reads markup in the body, so that "<" in a page's text must be escaped.
  [[nodiscard]] bool ReadsBodyMarkup() const {
    BusError error;
    GVariant* reply = Call("GetCapabilities", nullptr, "(as)", error);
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

  // What a failed call of the service means to the user.
  [[nodiscard]] DeliveryResult CallFailed(const BusError& error) const {
    if (Stopped()) return {Outcome::Stopped, "已停止"};
    if (error.IsRemote("org.freedesktop.DBus.Error.ServiceUnknown")) return {Outcome::Refused, "桌面没有通知服务"};
    return {Outcome::Refused, "桌面通知服务没有回答（" + error.Message() + "）"};
  }

 private:
  struct Canceller {
    GCancellable* cancellable;
    void operator()() const { g_cancellable_cancel(cancellable); }
  };
  [[nodiscard]] bool Stopped() const { return m_stop.stop_requested(); }

  const settings::CancelAfter m_guard;
  const std::stop_callback<Canceller> m_cancel;
  std::stop_token m_stop;
  const int m_timeoutMs;
  GDBusConnection* m_bus = nullptr;
  DeliveryResult m_failure = DeliveryResult::Delivered();
};

}  // namespace

DesktopNoticeResult ShowDesktopNotice(const DesktopNotice& notice, const ChannelOptions& options,
                                      std::stop_token stop) {
  // Three steps: connect, capabilities, notify.
  const Exchange exchange(options, 3, std::move(stop));
  if (exchange.bus() == nullptr) return {exchange.failure(), 0};

  std::string body = ValidUtf8(notice.body);
  if (exchange.ReadsBodyMarkup()) {
    gchar* escaped = g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size()));
    body = escaped;
    g_free(escaped);
  }
  const std::string summary = ValidUtf8(notice.summary);
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("velkor-grabber"));
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(notice.urgent ? 2 : 1));
  BusError error;
  GVariant* reply = exchange.Call("Notify",
                                  g_variant_new("(susss@asa{sv}i)", kDesktopAppName, notice.replaces, notice.icon.c_str(),
                                       summary.c_str(), body.c_str(), g_variant_new_strv(nullptr, 0), &hints,
                                       notice.expireMs),
                                  "(u)", error);
  if (reply == nullptr) return {exchange.CallFailed(error), 0};
  std::uint32_t id = 0;
  g_variant_get(reply, "(u)", &id);
  g_variant_unref(reply);
  return {DeliveryResult::Delivered(), id};
}

DeliveryResult CloseDesktopNotice(std::uint32_t id, const ChannelOptions& options, std::stop_token stop) {
  const Exchange exchange(options, 2, std::move(stop));
  if (exchange.bus() == nullptr) return exchange.failure();
  BusError error;
  GVariant* reply = exchange.Call("CloseNotification", g_variant_new("(u)", id), "()", error);
  // The service answers with an error for a notice that has gone already (expired, or
  // closed by the user): it is off the screen, which is what was asked.
  if (reply == nullptr && error.error != nullptr && g_dbus_error_is_remote_error(error.error) &&
      !error.IsRemote("org.freedesktop.DBus.Error.ServiceUnknown")) {
    return DeliveryResult::Delivered();
  }
  if (reply == nullptr) return exchange.CallFailed(error);
  g_variant_unref(reply);
  return DeliveryResult::Delivered();
}

}  // namespace velkor::notify
