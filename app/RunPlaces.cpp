// SPDX-License-Identifier: MIT
#include "RunPlaces.h"

#include <QCoreApplication>
#include <QtDebug>

#include "settings/RunDirectory.h"

namespace velkor::app {

std::filesystem::path RunDirectory() {
  const settings::ResolvedRunDirectory resolved = settings::ResolveRunDirectory(
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()), settings::ProcessEnvironment());
  // The window still opens: saving reports its own failure, and the sound is not essential.
  if (!resolved.error.empty()) qWarning("velkor-grabber: %s", resolved.error.c_str());
  return resolved.directory;
}

QString PlatformBaseUrl() {
  const QString fromEnvironment = qEnvironmentVariable("VELKOR_PLATFORM_URL");
  return fromEnvironment.isEmpty() ? QStringLiteral(VELKOR_PLATFORM_URL_DEFAULT) : fromEnvironment;
}

std::filesystem::path SettingsFileIn(const std::filesystem::path& runDirectory) {
  return runDirectory / "Configuration.dll";
}

}  // namespace velkor::app
