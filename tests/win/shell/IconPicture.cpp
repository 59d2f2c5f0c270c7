// SPDX-License-Identifier: MIT
#include "IconPicture.h"

#include <cstdint>
#include <vector>

namespace velkor::win::testing {
namespace {

// The icon's colour image as 32-bit top-down pixels (BGRA), with its bitmaps released.
std::vector<std::uint32_t> Pixels(HICON icon, SIZE& size) {
  // Resetting first makes every early return report 0 × 0.
  size = {0, 0};
  ICONINFO info{};
  // GetIconInfo gives the caller bitmaps that the caller must delete, which is why both are
  // deleted before returning.
  if (icon == nullptr || !GetIconInfo(icon, &info)) return {};
  std::vector<std::uint32_t> pixels;
  BITMAP bitmap{};
  if (info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) != 0) {
    size = {bitmap.bmWidth, bitmap.bmHeight};
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = bitmap.bmWidth;
    // A negative height asks GetDIBits for top-down rows.
    header.bmiHeader.biHeight = -bitmap.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    pixels.resize(static_cast<std::size_t>(bitmap.bmWidth) * bitmap.bmHeight);
    HDC screen = GetDC(nullptr);
    // On failure the pixels are emptied, so PictureOf finds no opaque pixel and answers "other".
    if (GetDIBits(screen, info.hbmColor, 0, bitmap.bmHeight, pixels.data(), &header, DIB_RGB_COLORS) == 0)
      pixels.clear();
    ReleaseDC(nullptr, screen);
  }
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return pixels;
}

}  // namespace

std::string PictureOf(HICON icon) {
  if (icon == nullptr) return "none";
  SIZE size{};
  const std::vector<std::uint32_t> pixels = Pixels(icon, size);
  std::int64_t red = 0, green = 0, blue = 0, count = 0;
  for (const std::uint32_t pixel : pixels) {
    // Only pixels with an alpha of at least 200 count, so that soft, transparent edges do not pull
    // the averages.
    if ((pixel >> 24) < 200) continue;
    red += (pixel >> 16) & 0xFF;
    green += (pixel >> 8) & 0xFF;
    blue += pixel & 0xFF;
    ++count;
  }
  // Fewer than 20 opaque pixels is too little to judge by.
  if (count < 20) return "other";
  red /= count;
  green /= count;
  blue /= count;
  // The blue test comes first. An average of (200, 60, 40) gives "red", and (220, 180, 40) fails
  // the red test on green and gives "yellow".
  if (blue > red + 60) return "normal";
  if (red > 150 && green < 100 && blue < 100) return "red";
  if (red > 150 && green > 130 && blue < 110) return "yellow";
  return "other";
}

SIZE IconSize(HICON icon) {
  SIZE size{};
  (void)Pixels(icon, size);
  return size;
}

}  // namespace velkor::win::testing
