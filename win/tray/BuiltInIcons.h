// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace velkor::win {

// The bytes of the two .ico files a won task flashes, carried as RCDATA resources
// VELKOR_IDR_FLASH_RED and VELKOR_IDR_FLASH_YELLOW of `module` (the program's own when
// null): the red check mark first. A missing resource gives empty bytes in its place.
[[nodiscard]] std::vector<std::string> BuiltInFlashIcons(HMODULE module = nullptr);

}  // namespace velkor::win
