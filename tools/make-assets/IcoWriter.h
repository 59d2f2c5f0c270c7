// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

namespace velkor::assets {

struct IcoEntryImage {
  QImage image;        // square, at most 256 px
  bool pngCompressed;  // PNG data instead of a 32-bpp DIB with its AND mask
};

// Builds an .ico file holding the images in the given order, each at 32 bits per pixel.
// Returns an empty array when an image cannot be encoded.
[[nodiscard]] QByteArray WriteIco(const std::vector<IcoEntryImage>& images);

}  // namespace velkor::assets
