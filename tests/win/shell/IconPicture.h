// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>

namespace velkor::win::testing {

// What an icon shows, by its opaque pixels: "normal" (the program's blue icon), "red",
// "yellow", "other"; "none" for no icon.
[[nodiscard]] std::string PictureOf(HICON icon);

// The width and height of an icon's image; 0 × 0 for no icon.
[[nodiscard]] SIZE IconSize(HICON icon);

}  // namespace velkor::win::testing
