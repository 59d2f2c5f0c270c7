// SPDX-License-Identifier: MIT
#include "PasswordStore.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "text/Encoding.h"

namespace velkor::settings {
namespace {

constexpr char kSecretsBusName[] = "org.freedesktop.secrets";

const SecretSchema& Schema() {
  static const SecretSchema schema = {
      "org.velkor.TaskGrabber",
      SECRET_SCHEMA_NONE,
      {{"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
  };
  return schema;
}

// Overwrites a copy of a secret before its memory is given back.
class WipedString {
 public:
  explicit WipedString(std::string value) : m_value(std::move(value)) {}
  ~WipedString() { explicit_bzero(m_value.data(), m_value.size()); }
  WipedString(const WipedString&) = delete;
  WipedString& operator=(const WipedString&) = delete;
  const std::string& get() const { return m_value; }

 private:
  std::string m_value;
};

// D-Bus strings must be UTF-8; a GBK text that does not come back the same from UTF-8
// cannot be kept faithfully, so it is not kept at all.
std::optional<std::string> ToUtf8Faithfully(const std::string& gbk) {
  std::string utf8 = text::GbkToUtf8(gbk);
  WipedString back(text::Utf8ToGbk(utf8));
  if (back.get() != gbk) {
    explicit_bzero(utf8.data(), utf8.size());
    return std::nullopt;
  }
  return utf8;
}

// Cancels a GCancellable when the timeout passes before the guarded call ends.
class CancelAfter {
 public:
  explicit CancelAfter(std::chrono::milliseconds timeout)
      : m_cancellable(g_cancellable_new()), m_thread([this, timeout] {
          std::unique_lock lock(m_mutex);
          if (!m_done.wait_for(lock, timeout, [this] { return m_finished; })) g_cancellable_cancel(m_cancellable);
        }) {}
  ~CancelAfter() {
    {
      std::lock_guard lock(m_mutex);
      m_finished = true;
    }
    m_done.notify_all();
    m_thread.join();
    g_object_unref(m_cancellable);
  }
  CancelAfter(const CancelAfter&) = delete;
  CancelAfter& operator=(const CancelAfter&) = delete;

  GCancellable* get() const { return m_cancellable; }

 private:
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_finished = false;
  GCancellable* m_cancellable;
  std::thread m_thread;
};

// The session bus address as GLib would find it, without GLib's last resort of running
// dbus-launch: the environment variable, or the socket in the user's runtime directory.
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
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string result = std::string("unix:path=") + escaped;
  g_free(escaped);
  return result;
}

bool BusCallBool(GDBusConnection* bus, const char* method, GVariant* parameters, const GVariantType* replyType,
                 int timeoutMs, GCancellable* cancellable, GVariant** reply) {
  GError* error = nullptr;
  *reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                                  parameters, replyType, G_DBUS_CALL_FLAGS_NONE, timeoutMs, cancellable, &error);
  if (error != nullptr) g_error_free(error);
  return *reply != nullptr;
}

// Whether a Secret Service runs on the session bus, or can be started by it.
bool SecretServiceAnswers(std::chrono::milliseconds timeout) {
  const std::optional<std::string> address = SessionBusAddress();
  if (!address) return false;
  CancelAfter guard(timeout);
  GError* error = nullptr;
  // Not G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION: GLib would then send Hello with
  // the 25-second default and no cancellable; it is sent below with our bound instead.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address->c_str(), G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr, guard.get(), &error);
  if (bus == nullptr) {
    if (error != nullptr) g_error_free(error);
    return false;
  }
  const int timeoutMs = static_cast<int>(timeout.count());
  bool answers = false;
  GVariant* reply = nullptr;
  const bool welcomed = BusCallBool(bus, "Hello", nullptr, G_VARIANT_TYPE("(s)"), timeoutMs, guard.get(), &reply);
  if (welcomed) g_variant_unref(reply);
  if (welcomed && BusCallBool(bus, "NameHasOwner", g_variant_new("(s)", kSecretsBusName), G_VARIANT_TYPE("(b)"),
                              timeoutMs, guard.get(), &reply)) {
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    answers = owned != FALSE;
  }
  if (welcomed && !answers &&
      BusCallBool(bus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), timeoutMs, guard.get(), &reply)) {
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    const gchar* name = nullptr;
    while (g_variant_iter_next(names, "&s", &name)) {
      if (std::strcmp(name, kSecretsBusName) == 0) answers = true;
    }
    g_variant_iter_free(names);
    g_variant_unref(reply);
  }
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return answers;
}

}  // namespace

SecretServicePasswordStore::SecretServicePasswordStore(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

bool SecretServicePasswordStore::Available() { return SecretServiceAnswers(m_timeout); }

std::optional<std::string> SecretServicePasswordStore::Lookup(const std::string& account) {
  const std::optional<std::string> user = ToUtf8Faithfully(account);
  if (account.empty() || !user || !Available()) return std::nullopt;
  CancelAfter guard(m_timeout);
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(&Schema(), guard.get(), &error, "user", user->c_str(), nullptr);
  if (error != nullptr) g_error_free(error);
  if (found == nullptr) return std::nullopt;
  std::string password = text::Utf8ToGbk(found);
  secret_password_free(found);
  return password;
}

bool SecretServicePasswordStore::Store(const std::string& account, const std::string& password) {
  const std::optional<std::string> user = ToUtf8Faithfully(account);
  std::optional<std::string> converted = ToUtf8Faithfully(password);
  if (!converted) return false;
  const WipedString secret(std::move(*converted));
  if (account.empty() || !user || !Available()) return false;
  const std::string label = "Velkor task grabber password for " + *user;
  CancelAfter guard(m_timeout);
  GError* error = nullptr;
  const gboolean stored =
      secret_password_store_sync(&Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.get().c_str(), guard.get(),
                                 &error, "user", user->c_str(), nullptr);
  if (error != nullptr) g_error_free(error);
  return stored != FALSE;
}

std::optional<std::string> MemoryPasswordStore::Lookup(const std::string& account) {
  if (!m_available) return std::nullopt;
  const auto it = m_entries.find(account);
  if (it == m_entries.end()) return std::nullopt;
  return it->second;
}

bool MemoryPasswordStore::Store(const std::string& account, const std::string& password) {
  if (!m_available || m_refusesStore) return false;
  m_entries[account] = password;
  return true;
}

}  // namespace velkor::settings
