// SPDX-License-Identifier: MIT
#include "FakeNotificationService.h"

namespace velkor::notify::testing {
namespace {

// Only GetCapabilities and Notify are declared here, so GDBus rejects any other method before it
// reaches OnMethodCall; that handler treats everything that is not GetCapabilities as Notify.
constexpr char kIntrospection[] = R"xml(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg name="caps" type="as" direction="out"/></method>
    <method name="Notify">
      <arg name="app_name" type="s" direction="in"/><arg name="replaces_id" type="u" direction="in"/>
      <arg name="app_icon" type="s" direction="in"/><arg name="summary" type="s" direction="in"/>
      <arg name="body" type="s" direction="in"/><arg name="actions" type="as" direction="in"/>
      <arg name="hints" type="a{sv}" direction="in"/><arg name="expire_timeout" type="i" direction="in"/>
      <arg name="id" type="u" direction="out"/>
    </method>
  </interface>
</node>)xml";

}  // namespace

// Serve starts on the new thread during member initialisation. This works because m_thread is
// declared after every member Serve touches, so the mutex, condition variable and options already
// exist when it runs.
FakeNotificationService::FakeNotificationService(const std::string& busAddress, Options options)
    : m_options(options), m_thread([this, busAddress] { Serve(busAddress); }) {
  std::unique_lock lock(m_mutex);
  // Waits at most 5 s for Serve to report ownership (m_ready) or failure (m_done). If the wait
  // times out, the constructor returns anyway and ready() stays false.
  m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_ready || m_done; });
}

FakeNotificationService::~FakeNotificationService() {
  {
    std::lock_guard lock(m_mutex);
    // m_loop is set only between Serve publishing its loop and the end of the run, so the quit is
    // skipped outside that window. Holding the lock keeps Serve from clearing the loop at the same
    // moment.
    if (m_loop != nullptr) g_main_loop_quit(m_loop);
  }
  // Serve has answered every held Notify and closed the connection by the time the join returns.
  m_thread.join();
}

bool FakeNotificationService::ready() const {
  std::lock_guard lock(m_mutex);
  return m_ready;
}

bool FakeNotificationService::WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  // Uses at least rather than exactly, so extra calls still satisfy the wait. Returns false if
  // fewer than count have arrived by the timeout.
  return m_changed.wait_for(lock, timeout, [&] { return m_received.size() >= count; });
}

std::vector<FakeNotificationService::Received> FakeNotificationService::received() const {
  std::lock_guard lock(m_mutex);
  return m_received;
}

void FakeNotificationService::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                           const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                                           gpointer self) {
  // self is the this pointer given to g_dbus_connection_register_object in Serve.
  auto& service = *static_cast<FakeNotificationService*>(self);
  if (g_strcmp0(method, "GetCapabilities") == 0) {
    const gchar* plain[] = {"body"};
    const gchar* markup[] = {"body", "body-markup"};
    GVariant* caps = service.m_options.bodyMarkup ? g_variant_new_strv(markup, 2) : g_variant_new_strv(plain, 1);
    g_dbus_method_invocation_return_value(invocation, g_variant_new_tuple(&caps, 1));
    return;
  }
  Received r;
  const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  guint32 replaces = 0;
  GVariant* actions = nullptr;
  GVariant* hints = nullptr;
  gint32 expire = 0;
  // The & formats borrow strings stored inside parameters, so they are copied into std::string
  // right away. The @ formats return new references, which are released just below.
  g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                &expire);
  r.appName = app;
  r.summary = summary;
  r.body = body;
  r.expireTimeout = expire;
  guchar urgency = 0;
  // If the caller sends no urgency hint, r.urgency keeps its default of -1, and desktopEntry
  // likewise stays empty.
  if (g_variant_lookup(hints, "urgency", "y", &urgency)) r.urgency = urgency;
  const gchar* entry = nullptr;
  if (g_variant_lookup(hints, "desktop-entry", "&s", &entry)) r.desktopEntry = entry;
  g_variant_unref(actions);
  g_variant_unref(hints);
  {
    std::lock_guard lock(service.m_mutex);
    service.m_received.push_back(r);
    // In silent mode the invocation is kept unanswered, so the caller waits until its own timeout
    // or until Serve fails it with "gone" at shutdown.
    if (service.m_options.silent) {
      service.m_unanswered.push_back(invocation);
    } else {
      // The returned id is the number of Notify calls so far, so the first gets 1 and the second
      // gets 2. GetCapabilities never counts.
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(u)", static_cast<guint32>(service.m_received.size())));
    }
  }
  service.m_changed.notify_all();
}

void FakeNotificationService::Serve(const std::string& busAddress) {
  // Pushing a private context as the thread default makes the connection and its method calls
  // dispatch on this thread's loop, not on the test's thread.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GError* error = nullptr;
  // Authenticates as a client and registers with the bus, which gives the connection the unique
  // name it needs before it can request a well-known one.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      busAddress.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  // Each step runs only if the one before succeeded, so at most one call ever sets error, and it
  // is freed once below.
  GDBusNodeInfo* node = bus != nullptr ? g_dbus_node_info_new_for_xml(kIntrospection, &error) : nullptr;
  // The vtable is static because it must outlive the registration that points to it.
  static const GDBusInterfaceVTable vtable = {OnMethodCall, nullptr, nullptr, {}};
  guint registration = node != nullptr
                           ? g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications",
                                                               node->interfaces[0], &vtable, this, nullptr, &error)
                           : 0;
  bool owned = false;
  if (registration != 0) {
    // Flag 4 is the D-Bus do-not-queue flag, so if another owner holds the name the request fails
    // at once. A reply of 1 means this connection became primary owner.
    GVariant* reply =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply != nullptr) {
      guint32 result = 0;
      g_variant_get(reply, "(u)", &result);
      g_variant_unref(reply);
      owned = result == 1;
    }
  }
  if (error != nullptr) g_error_free(error);
  // The loop is created even on failure so that both outcomes share the same publish and teardown
  // path below.
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  {
    std::lock_guard lock(m_mutex);
    m_loop = loop;
    m_ready = owned;
    // Setting m_done on failure wakes the constructor straight away instead of letting it wait out
    // its 5 s.
    m_done = !owned;
  }
  m_changed.notify_all();
  if (owned) g_main_loop_run(loop);
  {
    std::lock_guard lock(m_mutex);
    m_loop = nullptr;
    // Held invocations get their error reply before the connection closes, since no reply can be
    // sent after that.
    for (GDBusMethodInvocation* invocation : m_unanswered) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "gone");
    }
    m_unanswered.clear();
  }
  g_main_loop_unref(loop);
  if (registration != 0) g_dbus_connection_unregister_object(bus, registration);
  if (node != nullptr) g_dbus_node_info_unref(node);
  if (bus != nullptr) {
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  // Dispatches whatever the close left pending on this context while it is still the thread
  // default, before it is popped and released.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
}

}  // namespace velkor::notify::testing
