// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "win/tray/OwnedIcon.h"

namespace velkor::win {

// One image of an .ico file made into an icon, with the width and height its directory
// entry gives (the raw bytes: 0 stands for 256 in the .ico format).
struct IcoIcon {
  OwnedIcon icon;  // null when the image cannot be made
  int width = 0;
  int height = 0;
};

// Makes an icon of its own size from image `index` of the .ico file held in `bytes`. The
// directory entry is read at 6 + 16 × index whatever the header's image count says; every
// byte range is clamped to the data, so a damaged or cut file gives no icon, never a read
// past the end. The image may be PNG data or a DIB with its AND mask.
[[nodiscard]] IcoIcon LoadIconFromIcoBytes(std::string_view bytes, int index);

}  // namespace velkor::win
