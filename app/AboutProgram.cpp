// SPDX-License-Identifier: MIT
#include "AboutProgram.h"

#include <curl/curl.h>

#include <QStringList>
#include <QtGlobal>

namespace velkor::app {

AboutProgram AboutProgram::FromBuild() {
  // The libraries actually loaded, which may be newer than those the build saw.
  const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
  // The fields follow the struct's order: name, version, licence, home page, Qt version, libcurl
  // version. A libcurl that reports no version string shows as "?".
  return {QStringLiteral("Velkor维柯网抢任务系统"),
          QStringLiteral(VELKOR_VERSION_TEXT),
          QStringLiteral("MIT"),
          QStringLiteral(VELKOR_PROJECT_HOME_PAGE_VALUE),
          QString::fromLatin1(qVersion()),
          curl != nullptr && curl->version != nullptr ? QString::fromLatin1(curl->version) : QStringLiteral("?")};
}

QString AboutProgram::Text() const {
  QStringList lines = {name, QStringLiteral("版本：") + version, QStringLiteral("许可证：") + licence};
  if (!homePage.isEmpty()) lines << QStringLiteral("项目主页：") + homePage;
  lines << QStringLiteral("Qt 版本：") + qtVersion << QStringLiteral("libcurl 版本：") + curlVersion;
  // Lines are joined with CR LF and there is no break after the last one. Without a home page the
  // box has five lines instead of six.
  return lines.join(QStringLiteral("\r\n"));
}

}  // namespace velkor::app
