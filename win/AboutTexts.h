// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace velkor::win {

// The help text of "使用帮助".
[[nodiscard]] std::wstring HelpText();

// What the box "关于本程序" tells about this build: name, version, licence, the project's
// page when the build names one, the libcurl version the program runs with.
[[nodiscard]] std::wstring AboutProgramText();

// Where the three items of the menu "关于" lead, as the build was configured: a chat with
// the maker in the QQ messenger, a new mail to the maker, the maker's web site. An empty
// link leaves its item out.
struct AboutLinks {
  std::wstring contact;
  std::wstring mail;
  std::wstring homePage;

  [[nodiscard]] static AboutLinks FromBuild();
};

}  // namespace velkor::win
