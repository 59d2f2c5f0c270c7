// SPDX-License-Identifier: MIT
#include "win/tray/IcoIcon.h"

#include <algorithm>
#include <vector>

namespace velkor::win {
namespace {

constexpr std::int64_t kHeaderSize = 6;
constexpr std::int64_t kEntrySize = 16;
constexpr std::int64_t kDibHeaderSize = 40;
// The format version CreateIconFromResourceEx asks for with icon resources.
constexpr DWORD kIconFormatVersion = 0x00030000;
// Far above any icon; keeps the size arithmetic below within 64 bits.
constexpr std::int64_t kMaxDibSide = 1 << 16;

// Little-endian reads; bytes missing at the end read as zero, so a cut entry yields a size
// or an offset that the clamping then turns into no image.
std::uint32_t ReadLittleEndian(std::string_view bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    if (at + i < bytes.size()) value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  }
  return value;
}

bool IsPng(std::string_view data) { return data.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8)); }

// A DIB icon image is whole when its header, palette, colour rows and AND mask rows are
// all inside the data. The system's loader is not trusted to check this for us: a cut
// image is refused here, before any of its bytes are read past their end.
bool DibIsWhole(std::string_view dib) {
  if (static_cast<std::int64_t>(dib.size()) < kDibHeaderSize) return false;
  const std::int64_t headerSize = ReadLittleEndian(dib, 0, 4);
  const auto width = static_cast<std::int32_t>(ReadLittleEndian(dib, 4, 4));
  const auto doubledHeight = static_cast<std::int32_t>(ReadLittleEndian(dib, 8, 4));
  const std::uint32_t bitsPerPixel = ReadLittleEndian(dib, 14, 2);
  const std::uint32_t compression = ReadLittleEndian(dib, 16, 4);
  const std::int64_t coloursUsed = ReadLittleEndian(dib, 32, 4);

  if (headerSize < kDibHeaderSize || headerSize > static_cast<std::int64_t>(dib.size())) return false;
  if (width <= 0 || width > kMaxDibSide || doubledHeight < 2 || doubledHeight / 2 > kMaxDibSide) return false;
  if (compression != BI_RGB) return false;  // what icon images use
  switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  std::int64_t palette = 0;
  if (bitsPerPixel <= 8) {
    const std::int64_t full = std::int64_t{1} << bitsPerPixel;
    if (coloursUsed > full) return false;
    palette = coloursUsed != 0 ? coloursUsed : full;
  }
  const std::int64_t height = doubledHeight / 2;
  const std::int64_t colourStride = ((width * std::int64_t{bitsPerPixel} + 31) / 32) * 4;
  const std::int64_t maskStride = ((width + 31) / 32) * 4;
  return headerSize + palette * 4 + (colourStride + maskStride) * height <= static_cast<std::int64_t>(dib.size());
}

}  // namespace

std::string_view ClampedBytes(std::string_view bytes, std::int64_t start, std::int64_t length) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  if (size == 0 || start < 0 || start >= size || length <= 0) return {};
  return bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(std::min(length, size - start)));
}

IcoIcon LoadIconFromIcoBytes(std::string_view bytes, int index) {
  IcoIcon result;
  const std::string_view entry = ClampedBytes(bytes, kHeaderSize + kEntrySize * std::int64_t{index}, kEntrySize);
  result.width = static_cast<int>(ReadLittleEndian(entry, 0, 1));
  result.height = static_cast<int>(ReadLittleEndian(entry, 1, 1));
  // Signed, as the 32-bit fields are read where the format comes from: a size of 2 GiB or
  // more counts as a length of 0 or less, an offset as high as that as no start.
  const std::int64_t size = static_cast<std::int32_t>(ReadLittleEndian(entry, 8, 4));
  const std::int64_t offset = static_cast<std::int32_t>(ReadLittleEndian(entry, 12, 4));

  const std::string_view image = ClampedBytes(bytes, offset, size);
  if (image.empty()) return result;
  if (!IsPng(image) && !DibIsWhole(image)) return result;

  // The system wants writable bytes; a copy of its own, aligned for the DIB's fields.
  std::vector<BYTE> data(image.begin(), image.end());
  // 0 × 0 without LR_DEFAULTSIZE: the image's own size (the shell scales it), and no
  // LR_SHARED, so the icon is ours to destroy.
  result.icon.reset(CreateIconFromResourceEx(data.data(), static_cast<DWORD>(data.size()), TRUE, kIconFormatVersion,
                                             0, 0, LR_DEFAULTCOLOR));
  return result;
}

}  // namespace velkor::win
