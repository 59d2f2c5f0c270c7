// SPDX-License-Identifier: MIT
#include "icofile/IcoFile.h"

#include <algorithm>

namespace velkor::icofile {
namespace {

constexpr std::int64_t kHeaderSize = 6;
constexpr std::int64_t kEntrySize = 16;
constexpr std::int64_t kDibHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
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

}  // namespace

std::string_view ClampedBytes(std::string_view bytes, std::int64_t start, std::int64_t length) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  if (size == 0 || start < 0 || start >= size || length <= 0) return {};
  return bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(std::min(length, size - start)));
}

IcoImage FindIcoImage(std::string_view bytes, int index) {
  IcoImage image;
  const std::string_view entry = ClampedBytes(bytes, kHeaderSize + kEntrySize * std::int64_t{index}, kEntrySize);
  image.width = static_cast<int>(ReadLittleEndian(entry, 0, 1));
  image.height = static_cast<int>(ReadLittleEndian(entry, 1, 1));
  // Signed, as the 32-bit fields are read where the format comes from: a size of 2 GiB or
  // more counts as a length of 0 or less, an offset as high as that as no start.
  const std::int64_t size = static_cast<std::int32_t>(ReadLittleEndian(entry, 8, 4));
  const std::int64_t offset = static_cast<std::int32_t>(ReadLittleEndian(entry, 12, 4));
  // A range past the end is cut there; the decoders then refuse the cut image.
  image.data = ClampedBytes(bytes, offset, size);
  return image;
}

bool IsPngImage(std::string_view data) { return data.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8)); }

std::optional<DibShape> WholeDib(std::string_view dib) {
  const auto available = static_cast<std::int64_t>(dib.size());
  if (available < kDibHeaderSize) return std::nullopt;
  const std::int64_t headerSize = ReadLittleEndian(dib, 0, 4);
  const auto width = static_cast<std::int32_t>(ReadLittleEndian(dib, 4, 4));
  const auto doubledHeight = static_cast<std::int32_t>(ReadLittleEndian(dib, 8, 4));
  const std::uint32_t bitsPerPixel = ReadLittleEndian(dib, 14, 2);
  const std::uint32_t compression = ReadLittleEndian(dib, 16, 4);
  const std::int64_t coloursUsed = ReadLittleEndian(dib, 32, 4);

  if (headerSize < kDibHeaderSize || headerSize > available) return std::nullopt;
  if (width <= 0 || width > kMaxDibSide || doubledHeight < 2 || doubledHeight / 2 > kMaxDibSide) return std::nullopt;
  if (compression != kBiRgb) return std::nullopt;
  switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return std::nullopt;
  }
  std::int64_t palette = 0;
  if (bitsPerPixel <= 8) {
    const std::int64_t full = std::int64_t{1} << bitsPerPixel;
    if (coloursUsed > full) return std::nullopt;
    palette = coloursUsed != 0 ? coloursUsed : full;
  }
  const std::int64_t height = doubledHeight / 2;
  const std::int64_t colourStride = ((width * std::int64_t{bitsPerPixel} + 31) / 32) * 4;
  const std::int64_t maskStride = ((width + 31) / 32) * 4;
  if (headerSize + palette * 4 + (colourStride + maskStride) * height > available) return std::nullopt;
  return DibShape{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), bitsPerPixel, palette};
}

}  // namespace velkor::icofile
