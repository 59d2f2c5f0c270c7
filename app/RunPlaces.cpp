// SPDX-License-Identifier: MIT
#include "RunPlaces.h"

#include <QCoreApplication>

namespace velkor::app {

std::filesystem::path RunDirectory() {
  const QString home = qEnvironmentVariable("VELKOR_HOME");
  const QString directory = home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
  return std::filesystem::path(directory.toStdString());
}

QString PlatformBaseUrl() {
  const QString fromEnvironment = qEnvironmentVariable("VELKOR_PLATFORM_URL");
  return fromEnvironment.isEmpty() ? QStringLiteral(VELKOR_PLATFORM_URL_DEFAULT) : fromEnvironment;
}

std::filesystem::path SettingsFileIn(const std::filesystem::path& runDirectory) {
  return runDirectory / "Configuration.dll";
}

}  // namespace velkor::app
