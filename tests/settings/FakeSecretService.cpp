// SPDX-License-Identifier: MIT
#include "FakeSecretService.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace velkor::settings::testing {
namespace {

// Introspection data for the two interfaces served. Their order matters: RunFakeSecretService
// registers interfaces[0] as Service and interfaces[1] as Collection. GDBus dispatches only the
// methods and the property declared here.
constexpr char kIntrospection[] = R"xml(<node>
  <interface name="org.freedesktop.Secret.Service">
    <method name="OpenSession">
      <arg name="algorithm" type="s" direction="in"/><arg name="input" type="v" direction="in"/>
      <arg name="output" type="v" direction="out"/><arg name="result" type="o" direction="out"/>
    </method>
    <method name="SearchItems">
      <arg name="attributes" type="a{ss}" direction="in"/>
      <arg name="unlocked" type="ao" direction="out"/><arg name="locked" type="ao" direction="out"/>
    </method>
    <method name="Unlock">
      <arg name="objects" type="ao" direction="in"/>
      <arg name="unlocked" type="ao" direction="out"/><arg name="prompt" type="o" direction="out"/>
    </method>
    <method name="GetSecrets">
      <arg name="items" type="ao" direction="in"/><arg name="session" type="o" direction="in"/>
      <arg name="secrets" type="a{o(oayays)}" direction="out"/>
    </method>
    <method name="ReadAlias">
      <arg name="name" type="s" direction="in"/><arg name="collection" type="o" direction="out"/>
    </method>
    <property name="Collections" type="ao" access="read"/>
  </interface>
  <interface name="org.freedesktop.Secret.Collection">
    <method name="CreateItem">
      <arg name="properties" type="a{sv}" direction="in"/><arg name="secret" type="(oayays)" direction="in"/>
      <arg name="replace" type="b" direction="in"/>
      <arg name="item" type="o" direction="out"/><arg name="prompt" type="o" direction="out"/>
    </method>
  </interface>
</node>)xml";

constexpr char kServicePath[] = "/org/freedesktop/secrets";
constexpr char kCollectionPath[] = "/org/freedesktop/secrets/collection/login";
// libsecret stores into the alias path of the default collection directly.
constexpr char kDefaultAliasPath[] = "/org/freedesktop/secrets/aliases/default";
// Each session gets this same path; OpenSession never hands out another one.
constexpr char kSessionPath[] = "/org/freedesktop/secrets/session/s1";

using Attributes = std::map<std::string, std::string>;

// One stored secret. path is set when the item is created, and contentType is kept so GetSecrets
// can return it.
struct Item {
  std::string path;
  Attributes attributes;
  std::string secret;
  std::string contentType;
};

// All items live in memory for the life of the process. next numbers the item paths from 1 and is
// never reused.
struct State {
  std::vector<Item> items;
  int next = 1;
};

// "&s" borrows strings from the variant, so they are copied into std::string by the map
// assignment. If a key repeats, the last value wins.
Attributes ReadAttributes(GVariant* dictionary) {
  Attributes attributes;
  GVariantIter it;
  g_variant_iter_init(&it, dictionary);
  const gchar* key = nullptr;
  const gchar* value = nullptr;
  while (g_variant_iter_next(&it, "{&s&s}", &key, &value)) attributes[key] = value;
  return attributes;
}

// Each query pair must be present with an equal value, so an empty query matches every item.
bool Matches(const Item& item, const Attributes& query) {
  for (const auto& [key, value] : query) {
    const auto found = item.attributes.find(key);
    if (found == item.attributes.end() || found->second != value) return false;
  }
  return true;
}

// The new variant is floating, and the "@ay" slot of g_variant_new that receives it takes
// ownership.
GVariant* Bytes(const std::string& bytes) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
}

void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
                  GDBusMethodInvocation* invocation, gpointer user) {
  // user is the static State given at registration, shared by every object path.
  State& state = *static_cast<State*>(user);
  const std::string name = method;
  if (name == "OpenSession") {
    const gchar* algorithm = nullptr;
    GVariant* input = nullptr;
    // algorithm is borrowed from parameters, while input is a new reference that must be released.
    g_variant_get(parameters, "(&sv)", &algorithm, &input);
    g_variant_unref(input);
    // Only the plain algorithm is accepted; any other answers NotSupported.
    if (std::strcmp(algorithm, "plain") != 0) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.NotSupported", "plain only");
      return;
    }
    // A plain session has no negotiated output, so an empty string is returned as the variant.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(vo)", g_variant_new_string(""), kSessionPath));
  } else if (name == "SearchItems") {
    GVariant* query = g_variant_get_child_value(parameters, 0);
    const Attributes attributes = ReadAttributes(query);
    g_variant_unref(query);
    GVariantBuilder unlocked;
    g_variant_builder_init(&unlocked, G_VARIANT_TYPE("ao"));
    for (const Item& item : state.items) {
      if (Matches(item, attributes)) g_variant_builder_add(&unlocked, "o", item.path.c_str());
    }
    // Every match is reported as unlocked. The null builder gives an empty array of locked items.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(aoao)", &unlocked, nullptr));
  } else if (name == "Unlock") {
    GVariant* objects = g_variant_get_child_value(parameters, 0);
    // The objects are echoed back as unlocked, and "/" as the prompt means no prompt is needed.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@aoo)", objects, "/"));
  } else if (name == "GetSecrets") {
    GVariant* paths = g_variant_get_child_value(parameters, 0);
    GVariantBuilder secrets;
    g_variant_builder_init(&secrets, G_VARIANT_TYPE("a{o(oayays)}"));
    GVariantIter it;
    g_variant_iter_init(&it, paths);
    const gchar* path = nullptr;
    // Paths with no item are skipped, so a reply can hold fewer secrets than were asked for.
    while (g_variant_iter_next(&it, "&o", &path)) {
      for (const Item& item : state.items) {
        if (item.path != path) continue;
        g_variant_builder_add(
            &secrets, "{o@(oayays)}", path,
            g_variant_new("(o@ay@ays)", kSessionPath, Bytes(""), Bytes(item.secret), item.contentType.c_str()));
      }
    }
    g_variant_unref(paths);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{o(oayays)})", &secrets));
  } else if (name == "ReadAlias") {
    // Every alias, whatever its name, resolves to the one login collection.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", kCollectionPath));
  } else if (name == "CreateItem") {
    GVariant* properties = g_variant_get_child_value(parameters, 0);
    GVariant* secret = g_variant_get_child_value(parameters, 1);
    gboolean replace = FALSE;
    // With replace set, items whose attribute map equals the new one entirely, not just a subset,
    // are dropped. Without it, duplicates accumulate.
    g_variant_get_child(parameters, 2, "b", &replace);
    Item item;
    GVariant* attributes =
        g_variant_lookup_value(properties, "org.freedesktop.Secret.Item.Attributes", G_VARIANT_TYPE("a{ss}"));
    if (attributes != nullptr) {
      item.attributes = ReadAttributes(attributes);
      g_variant_unref(attributes);
    }
    // The secret struct is (session, parameters, value, content type), so child 2 holds the bytes
    // and child 3 the type.
    GVariant* value = g_variant_get_child_value(secret, 2);
    gsize length = 0;
    const auto* data = static_cast<const char*>(g_variant_get_fixed_array(value, &length, 1));
    // An empty array can yield a null pointer, so "" is substituted to keep assign valid.
    item.secret.assign(data ? data : "", length);
    g_variant_unref(value);
    const gchar* contentType = nullptr;
    g_variant_get_child(secret, 3, "&s", &contentType);
    item.contentType = contentType;
    g_variant_unref(secret);
    g_variant_unref(properties);
    if (replace) {
      std::erase_if(state.items, [&](const Item& old) { return old.attributes == item.attributes; });
    }
    // A replaced item gets a fresh path, for example ".../login/i2" after i1, and not the old one.
    item.path = std::string(kCollectionPath) + "/i" + std::to_string(state.next++);
    state.items.push_back(item);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(oo)", item.path.c_str(), "/"));
  } else {
    // Calls the fake does not implement are logged and answered with UnknownMethod, so a client
    // fails visibly.
    std::fprintf(stderr, "fake secret service: unexpected call %s\n", method);
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
  }
}

// Whatever property is asked for, the answer is the list holding only the login collection.
GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**, gpointer) {
  const gchar* collections[] = {kCollectionPath};
  return g_variant_new_objv(collections, 1);
}

}  // namespace

int RunFakeSecretService(const std::string& address, int readyFd) {
  GError* error = nullptr;
  // MESSAGE_BUS_CONNECTION makes GDBus register with the bus, which is needed before a name can be
  // requested.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  // Each failing step returns its own code from 1 to 6, so the parent can tell which step went
  // wrong.
  if (bus == nullptr) return 1;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  if (node == nullptr) return 2;
  // Both are static because GDBus keeps the pointers for as long as the objects stay registered.
  static State state;
  static const GDBusInterfaceVTable vtable = {OnMethodCall, OnGetProperty, nullptr, {}};
  // The collection and the default alias path are served by the same Collection interface and
  // State. Items created through either share one list and get paths under the login collection.
  if (g_dbus_connection_register_object(bus, kServicePath, node->interfaces[0], &vtable, &state, nullptr, &error) ==
          0 ||
      g_dbus_connection_register_object(bus, kCollectionPath, node->interfaces[1], &vtable, &state, nullptr, &error) ==
          0 ||
      g_dbus_connection_register_object(bus, kDefaultAliasPath, node->interfaces[1], &vtable, &state, nullptr,
                                        &error) == 0) {
    return 3;
  }
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", 4u),
                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (reply == nullptr) return 4;
  guint32 result = 0;
  g_variant_get(reply, "(u)", &result);
  g_variant_unref(reply);
  if (result != 1) return 5;
  // The byte is written only after the name is owned, so a parent that waits for it can call the
  // service by name.
  const char ready = 'r';
  if (::write(readyFd, &ready, 1) != 1) return 6;
  // The loop is never quit; the process ends when it is killed.
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}

}  // namespace velkor::settings::testing
