// SPDX-License-Identifier: MIT
#include "IcoLoader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <cstdint>

namespace velkor::tray {
namespace {

constexpr qint64 kHeaderSize = 6;
constexpr qint64 kEntrySize = 16;
constexpr qint64 kDibHeaderSize = 40;
// Far above any icon; keeps the size arithmetic below within 64 bits.
constexpr std::int64_t kMaxDibSide = 1 << 16;

// Little-endian reads from a byte range; bytes missing at its end read as zero, so a cut
// entry yields a size or an offset that the clamping then turns into no image.
std::uint32_t ReadLittleEndian(const QByteArray& bytes, qsizetype at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    if (at + i < bytes.size()) value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
  }
  return value;
}

bool IsPng(const QByteArray& data) { return data.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)); }

QImage DecodePng(const QByteArray& data) {
  QImage image;
  if (!image.loadFromData(data, "PNG")) return {};
  return image;
}

// Windows accepts a DIB whose colour rows and AND mask rows are all there; a shorter one
// is a cut image. Checking it here keeps the decoder from filling the gap with anything.
bool DibIsWhole(const QByteArray& dib, std::int64_t* paletteSize) {
  if (dib.size() < kDibHeaderSize) return false;
  const std::int64_t headerSize = ReadLittleEndian(dib, 0, 4);
  const auto width = static_cast<std::int32_t>(ReadLittleEndian(dib, 4, 4));
  const auto doubledHeight = static_cast<std::int32_t>(ReadLittleEndian(dib, 8, 4));
  const std::uint32_t bitsPerPixel = ReadLittleEndian(dib, 14, 2);
  const std::uint32_t compression = ReadLittleEndian(dib, 16, 4);
  const std::int64_t coloursUsed = ReadLittleEndian(dib, 32, 4);

  if (headerSize < kDibHeaderSize || headerSize > dib.size()) return false;
  if (width <= 0 || width > kMaxDibSide || doubledHeight < 2 || doubledHeight / 2 > kMaxDibSide) return false;
  if (compression != 0) return false;  // BI_RGB only: what icon resources use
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
  const std::int64_t colourStride = ((width * bitsPerPixel + 31) / 32) * 4;
  const std::int64_t maskStride = ((width + 31) / 32) * 4;
  const std::int64_t needed = headerSize + palette * 4 + (colourStride + maskStride) * height;
  if (needed > dib.size()) return false;
  *paletteSize = palette;
  return true;
}

// Qt reads DIB icon images through its ico image plugin; handing it a one-image .ico file
// around the data is the plugin's own input, so the AND mask and all bit depths are its job.
QImage DecodeDib(const QByteArray& dib) {
  std::int64_t palette = 0;
  if (!DibIsWhole(dib, &palette)) return {};
  const std::uint32_t width = ReadLittleEndian(dib, 4, 4);
  const std::uint32_t height = ReadLittleEndian(dib, 8, 4) / 2;
  const std::uint32_t bitsPerPixel = ReadLittleEndian(dib, 14, 2);

  QByteArray ico;
  auto put = [&ico](std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) ico.append(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(0, 2);
  put(1, 2);
  put(1, 2);
  put(width < 256 ? width : 0, 1);
  put(height < 256 ? height : 0, 1);
  put(palette < 256 ? static_cast<std::uint32_t>(palette) : 0, 1);
  put(0, 1);
  put(1, 2);
  put(bitsPerPixel, 2);
  put(static_cast<std::uint32_t>(dib.size()), 4);
  put(static_cast<std::uint32_t>(kHeaderSize + kEntrySize), 4);
  ico.append(dib);

  QBuffer buffer(&ico);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  return reader.read();
}

}  // namespace

QByteArray ClampedBytes(const QByteArray& bytes, qint64 start, qint64 length) {
  if (bytes.isEmpty() || start < 0 || start >= bytes.size() || length <= 0) return {};
  const qint64 available = bytes.size() - start;
  return bytes.mid(start, length < available ? length : available);
}

IcoIcon LoadIconFromIcoBytes(const QByteArray& bytes, int index) {
  IcoIcon result;
  const QByteArray entry = ClampedBytes(bytes, kHeaderSize + kEntrySize * qint64{index}, kEntrySize);
  result.width = static_cast<int>(ReadLittleEndian(entry, 0, 1));
  result.height = static_cast<int>(ReadLittleEndian(entry, 1, 1));
  // Signed, as the entry's 32-bit fields were read where the format comes from: a size of
  // 2 GiB or more counts as a length of 0 or less, an offset as high as that as no start.
  const qint64 size = static_cast<std::int32_t>(ReadLittleEndian(entry, 8, 4));
  const qint64 offset = static_cast<std::int32_t>(ReadLittleEndian(entry, 12, 4));

  // A range past the end is cut there; the decoders then refuse the cut image.
  const QByteArray data = ClampedBytes(bytes, offset, size);
  if (data.isEmpty()) return result;

  const QImage image = IsPng(data) ? DecodePng(data) : DecodeDib(data);
  if (!image.isNull()) result.icon = QIcon(QPixmap::fromImage(image));
  return result;
}

}  // namespace velkor::tray
