// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>

#include "text/Encoding.h"

namespace velkor::app {

// The window's Unicode text as the engine's GBK bytes (text/ does the converting); a
// character GBK cannot hold becomes "?".
[[nodiscard]] inline std::string ToGbk(const QString& text) { return text::Utf8ToGbk(text.toStdString()); }

// GBK bytes from the engine as window text.
[[nodiscard]] inline QString FromGbk(const std::string& bytes) {
  return QString::fromStdString(text::GbkToUtf8(bytes));
}

}  // namespace velkor::app
