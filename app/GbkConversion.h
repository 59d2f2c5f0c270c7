// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>

namespace velkor::app {

// The window's Unicode text as the engine's GBK bytes; a character GBK cannot hold
// becomes "?".
[[nodiscard]] std::string ToGbk(const QString& text);

// GBK bytes from the engine as window text.
[[nodiscard]] QString FromGbk(const std::string& bytes);

}  // namespace velkor::app
