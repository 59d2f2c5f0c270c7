// SPDX-License-Identifier: MIT
#include "settings/SecretServicePasswordStore.h"

#include <libsecret/secret.h>
#include <cstring>
#include <utility>

#include "settings/SessionBus.h"
#include "system/WipeMemory.h"
#include "text/Encoding.h"

namespace velkor::settings {
namespace {

// The well-known bus name that a running Secret Service owns, or that the bus can start on demand.
constexpr char kSecretsBusName[] = "org.freedesktop.secrets";

// The schema of one store: its name, one string attribute "user".
SecretSchema MakeSchema(const std::string& name) {
  // The schema keeps the pointer name.c_str(), so the string passed in must outlive it; callers
  // pass the member m_names.schema. The entry with a null name ends the attribute list.
  return SecretSchema{
      name.c_str(),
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
}

// Overwrites a copy of a secret before its memory is given back.
class WipedString {
 public:
  explicit WipedString(std::string value) : m_value(std::move(value)) {}
  ~WipedString() { system::WipeString(m_value); }
  // Copies are forbidden so each secret held here has one owner, wiped once when it ends.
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
  // The round trip is wiped too, because it holds the same secret bytes when the text is a
  // password.
  WipedString back(text::Utf8ToGbk(utf8));
  if (back.get() != gbk) {
    // On a mismatch the UTF-8 text is discarded, and it is wiped first since it may hold a
    // password.
    system::WipeString(utf8);
    return std::nullopt;
  }
  return utf8;
}

bool BusCallBool(GDBusConnection* bus, const char* method, GVariant* parameters, const GVariantType* replyType,
                 int timeoutMs, GCancellable* cancellable, GVariant** reply) {
  // Any D-Bus error is dropped, and only whether a reply came back counts; the caller owns *reply
  // and must unref it.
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
  // One cancellable serves the connect and both calls, so the whole probe is cut off once the
  // timeout has passed since this line.
  CancelAfter guard(timeout);
  GDBusConnection* bus = ConnectToBus(*address, timeout, guard.get());
  if (bus == nullptr) return false;
  const int timeoutMs = static_cast<int>(timeout.count());
  bool answers = false;
  GVariant* reply = nullptr;
  if (BusCallBool(bus, "NameHasOwner", g_variant_new("(s)", kSecretsBusName), G_VARIANT_TYPE("(b)"), timeoutMs,
                  guard.get(), &reply)) {
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    answers = owned != FALSE;
  }
  // Runs only when no process owns the name yet; a service that the bus can start on demand still
  // counts as answering.
  if (!answers &&
      BusCallBool(bus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), timeoutMs, guard.get(), &reply)) {
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    const gchar* name = nullptr;
    // "&s" borrows each string from the reply, so nothing is freed per name; the reply is unrefed
    // after the loop.
    while (g_variant_iter_next(names, "&s", &name)) {
      if (std::strcmp(name, kSecretsBusName) == 0) answers = true;
    }
    g_variant_iter_free(names);
    g_variant_unref(reply);
  }
  CloseBus(bus);
  return answers;
}

}  // namespace

SecretServicePasswordStore::SecretServicePasswordStore(std::chrono::milliseconds timeout, SecretStoreNames names)
    : m_timeout(timeout), m_names(std::move(names)) {}

// Probes over a fresh connection each time, so a Lookup or Store may spend one timeout here and
// another in libsecret.
bool SecretServicePasswordStore::Available() { return SecretServiceAnswers(m_timeout); }

std::optional<std::string> SecretServicePasswordStore::Lookup(const std::string& account) {
  const std::optional<std::string> user = ToUtf8Faithfully(account);
  // An empty account, an account that fails the GBK round trip, or an absent service all yield
  // nullopt without reaching libsecret.
  if (account.empty() || !user || !Available()) return std::nullopt;
  CancelAfter guard(m_timeout);
  GError* error = nullptr;
  const SecretSchema schema = MakeSchema(m_names.schema);
  // The guard cancels the lookup after m_timeout, and both an error and a missing item leave found
  // null.
  gchar* found = secret_password_lookup_sync(&schema, guard.get(), &error, "user", user->c_str(), nullptr);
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
  // Wrapped before the account and service checks, so this UTF-8 copy is wiped on every later
  // return.
  const WipedString secret(std::move(*converted));
  if (account.empty() || !user || !Available()) return false;
  const std::string label = m_names.labelPrefix + *user;
  const SecretSchema schema = MakeSchema(m_names.schema);
  CancelAfter guard(m_timeout);
  GError* error = nullptr;
  // Saved in the default collection under the attribute user; this returns true only when
  // libsecret reports success before the guard cancels.
  const gboolean stored =
      secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, label.c_str(), secret.get().c_str(), guard.get(),
                                 &error, "user", user->c_str(), nullptr);
  if (error != nullptr) g_error_free(error);
  return stored != FALSE;
}

std::unique_ptr<PasswordStore> MakeSystemPasswordStore(std::chrono::milliseconds timeout, SecretStoreNames names) {
  return std::make_unique<SecretServicePasswordStore>(timeout, std::move(names));
}

}  // namespace velkor::settings
