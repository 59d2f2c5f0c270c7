// SPDX-License-Identifier: MIT
#include "AboutLinks.h"


namespace velkor::app {

// All three values come from build-time macros; an empty one gives an empty field, and its URL
// accessor below then returns an invalid URL.
AboutLinks AboutLinks::FromBuild() {
  return {QStringLiteral(VELKOR_CONTACT_QQ_VALUE), QStringLiteral(VELKOR_CONTACT_MAIL_VALUE),
          QStringLiteral(VELKOR_HOME_PAGE_VALUE)};
}

QUrl AboutLinks::ContactUrl() const {
  if (contactQq.isEmpty()) return {};
  // The messenger's own link form for "open a chat with this number".
  QUrl url(QStringLiteral("tencent://message/"));
  // The number is percent-encoded, so a character such as & or = in it cannot end the uin
  // parameter or add another parameter.
  url.setQuery(QStringLiteral("uin=") + QString::fromLatin1(QUrl::toPercentEncoding(contactQq)) +
               QStringLiteral("&Site=&Menu=yes"));
  return url;
}

QUrl AboutLinks::MailUrl() const {
  if (mailAddress.isEmpty()) return {};
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(mailAddress);
  return url;
}

QUrl AboutLinks::HomePageUrl() const {
  if (homePage.isEmpty()) return {};
  return QUrl(homePage);
}

}  // namespace velkor::app
