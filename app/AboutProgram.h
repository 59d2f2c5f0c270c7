// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace velkor::app {

// What the box "关于本程序" tells about this build.
struct AboutProgram {
  QString name;
  QString version;
  QString licence;
  QString homePage;  // empty: the line is left out
  QString qtVersion;
  QString curlVersion;

  // This build's values, with the Qt and libcurl versions the program runs with.
  [[nodiscard]] static AboutProgram FromBuild();

  // The box's text, plain, one fact a line.
  [[nodiscard]] QString Text() const;
};

}  // namespace velkor::app
