// SPDX-License-Identifier: MIT
#include "ClockText.h"

namespace velkor::platform {

std::optional<LocalDateTime> ParseTimeText(std::string_view) { return std::nullopt; }
std::optional<LocalDateTime> ReadClockPage(std::string_view) { return std::nullopt; }

}  // namespace velkor::platform
