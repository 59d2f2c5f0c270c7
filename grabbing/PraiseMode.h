// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>

#include "settings/Settings.h"

namespace velkor::grabbing {

// A praise mode: the check box that enables it and the marker the platform writes in
// a task's praise cell.
struct PraiseMode {
  bool settings::Settings::*enabled;
  std::string marker;  // GBK
};

// The five modes in the order in which each task is offered to them.
[[nodiscard]] const std::array<PraiseMode, 5>& PraiseModes();

}  // namespace velkor::grabbing
