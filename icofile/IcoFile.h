// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velkor::icofile {

// The bytes [start, start + length) of `bytes`, cut at the end. Empty for empty data, a
// start outside the data or a length of 0 or less.
[[nodiscard]] std::string_view ClampedBytes(std::string_view bytes, std::int64_t start, std::int64_t length);

// One image of an .ico file: its data and the width and height its directory entry gives
// (the raw bytes: 0 stands for 256 in the .ico format).
struct IcoImage {
  std::string_view data;  // empty when the entry points at nothing
  int width = 0;
  int height = 0;
};

// Image `index` of the .ico file held in `bytes`. The directory entry is read at
// 6 + 16 × index whatever the header's image count says; every byte range is clamped to the
// data, so a damaged or cut file gives empty or cut data, never a read past the end.
[[nodiscard]] IcoImage FindIcoImage(std::string_view bytes, int index);

[[nodiscard]] bool IsPngImage(std::string_view data);

// A DIB icon image (BI_RGB, as icon images are) as its header gives it.
struct DibShape {
  std::uint32_t width = 0;
  std::uint32_t height = 0;  // of the image, half the header's doubled height
  std::uint32_t bitsPerPixel = 0;
  std::int64_t paletteSize = 0;  // entries
};

// The shape of a DIB icon image whose header, palette, colour rows and AND mask rows are
// all inside the data; nothing for a cut or malformed one. The system's and the toolkit's
// decoders are not trusted to check this: a cut image is refused before they read it.
[[nodiscard]] std::optional<DibShape> WholeDib(std::string_view dib);

}  // namespace velkor::icofile
