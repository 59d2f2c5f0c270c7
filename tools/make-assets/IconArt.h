// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

namespace velkor::assets {

enum class IconPicture {
  Normal,       // the program's "V" badge, shown while nothing happens
  RedCheck,     // first flash icon of a won task
  YellowCheck,  // second flash icon
};

// Paints the picture at size × size pixels, ARGB32 with a transparent background.
// Each size is painted afresh (not scaled down from the largest) so small icons stay crisp.
[[nodiscard]] QImage DrawIcon(IconPicture picture, int size);

}  // namespace velkor::assets
