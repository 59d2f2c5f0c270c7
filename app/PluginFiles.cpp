// SPDX-License-Identifier: MIT
#include "PluginFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace velkor::app {

// The fallback path is returned even when no file exists there, and LoadPlugin then reports the
// failure. cleanPath collapses any ".." that the relative install directory puts after the program
// directory.
QString PluginFilePath(const QString& fileName) {
  const QDir programDirectory(QCoreApplication::applicationDirPath());
  const QString beside = programDirectory.filePath(fileName);
  if (QFileInfo::exists(beside)) return beside;
  return QDir::cleanPath(programDirectory.filePath(QStringLiteral(VELKOR_PLUGINS_FROM_BINDIR "/") + fileName));
}

PluginLoadResult LoadPlugin(const QString& path) {
  // The loader is parented to the application and never deleted on success, so the plugin stays
  // loaded until the process ends.
  auto* loader = new QPluginLoader(path, QCoreApplication::instance());
  if (QObject* instance = loader->instance()) return {instance, {}};
  QString error = loader->errorString();
  // Deleting the loader leaves a library that did load in place.
  delete loader;
  // Used when Qt gives no reason, so the result's error is never empty on failure.
  if (error.isEmpty()) error = QStringLiteral("cannot load the plugin ") + path;
  return {nullptr, error};
}

}  // namespace velkor::app
