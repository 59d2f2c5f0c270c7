// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

namespace velkor::app {

// Where the three items of the menu "关于" lead: a chat with the maker in the QQ
// messenger, a new mail to the maker, the maker's web site. Set at build time; an
// empty value leaves its item disabled.
struct AboutLinks {
  QString contactQq;
  QString mailAddress;
  QString homePage;

  // The values the build was configured with.
  [[nodiscard]] static AboutLinks FromBuild();

  // Empty (invalid) URLs for empty values.
  [[nodiscard]] QUrl ContactUrl() const;
  [[nodiscard]] QUrl MailUrl() const;
  [[nodiscard]] QUrl HomePageUrl() const;
};

}  // namespace velkor::app
