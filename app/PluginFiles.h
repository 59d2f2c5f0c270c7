// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

namespace velkor::app {

// Where the program finds one of its plugins (e.g. "velkor-webview.so"): beside the
// program, else in the library directory an install puts it in.
[[nodiscard]] QString PluginFilePath(const QString& fileName);

struct PluginLoadResult {
  QObject* instance = nullptr;  // the plugin's root object; null when it could not be loaded
  QString error;                // why not; empty when loaded
};

// Loads the plugin at path for the rest of the process (it is never unloaded: its
// libraries, e.g. Qt WebEngine, cannot be started twice) and hands out its root object.
[[nodiscard]] PluginLoadResult LoadPlugin(const QString& path);

// The root object of the plugin at path as Interface, or why it is not one.
template <class Interface>
struct PluginInterface {
  Interface* instance = nullptr;
  QString error;
};

template <class Interface>
[[nodiscard]] PluginInterface<Interface> LoadPluginInterface(const QString& path, const QString& kind) {
  const PluginLoadResult loaded = LoadPlugin(path);
  if (loaded.instance == nullptr) return {nullptr, loaded.error};
  auto* instance = qobject_cast<Interface*>(loaded.instance);
  if (instance == nullptr) return {nullptr, QStringLiteral("not a %1 plugin: %2").arg(kind, path)};
  return {instance, {}};
}

}  // namespace velkor::app
