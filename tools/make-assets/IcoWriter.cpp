// SPDX-License-Identifier: MIT
#include "IcoWriter.h"

#include <QBuffer>
#include <cstdint>

namespace velkor::assets {
namespace {

// The file header is three 16-bit fields: reserved, type and image count.
constexpr int kHeaderSize = 6;
// Each directory entry is 16 bytes, so with five images the first image's data starts at 6 + 5 ×
// 16 = 86.
constexpr int kEntrySize = 16;
// A 40-byte BITMAPINFOHEADER, the size written as the DIB's first field.
constexpr int kDibHeaderSize = 40;

void PutU16(QByteArray& out, std::uint16_t value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>(value >> 8));
}

void PutU32(QByteArray& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

// Returns an empty array when saving fails, which WriteIco treats as a failure of the whole file.
QByteArray EncodePng(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return png;
}

// A bottom-up BGRA DIB whose height counts the colour rows and the AND mask rows, as icon
// resources have it; the mask marks fully transparent pixels for readers that ignore alpha.
QByteArray EncodeDib(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const int width = image.width();
  const int height = image.height();
  // Mask rows are 1 bit per pixel padded to 4 bytes: width 16 gives 4 bytes, width 48 gives 8.
  const int maskStride = ((width + 31) / 32) * 4;
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(width * height * 4);
  const std::uint32_t maskBytes = static_cast<std::uint32_t>(maskStride * height);

  QByteArray dib;
  PutU32(dib, kDibHeaderSize);
  PutU32(dib, static_cast<std::uint32_t>(width));
  PutU32(dib, static_cast<std::uint32_t>(height * 2));
  PutU16(dib, 1);   // planes
  PutU16(dib, 32);  // bits per pixel
  PutU32(dib, 0);   // BI_RGB
  PutU32(dib, pixelBytes + maskBytes);
  // Resolution and palette counts stay zero, since a 32-bpp image has no palette.
  PutU32(dib, 0);
  PutU32(dib, 0);
  PutU32(dib, 0);
  PutU32(dib, 0);

  // Rows go bottom-up, last scan line first, to match the positive height in the header.
  for (int y = height - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      dib.append(static_cast<char>(qBlue(row[x])));
      dib.append(static_cast<char>(qGreen(row[x])));
      dib.append(static_cast<char>(qRed(row[x])));
      dib.append(static_cast<char>(qAlpha(row[x])));
    }
  }
  for (int y = height - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    QByteArray mask(maskStride, '\0');
    for (int x = 0; x < width; ++x) {
      // Bits run from the most significant bit: x = 10 sets bit 0x20 of byte 1.
      if (qAlpha(row[x]) == 0) mask[x / 8] = static_cast<char>(mask[x / 8] | (0x80 >> (x % 8)));
    }
    dib.append(mask);
  }
  return dib;
}

}  // namespace

QByteArray WriteIco(const std::vector<IcoEntryImage>& images) {
  std::vector<QByteArray> data;
  for (const IcoEntryImage& entry : images) {
    // One invalid image fails the whole file; the 256 limit matches the one-byte width and height
    // fields below.
    if (entry.image.isNull() || entry.image.width() > 256 || entry.image.height() > 256) return {};
    data.push_back(entry.pngCompressed ? EncodePng(entry.image) : EncodeDib(entry.image));
    if (data.back().isEmpty()) return {};
  }

  QByteArray ico;
  PutU16(ico, 0);  // reserved
  PutU16(ico, 1);  // icon, not cursor
  PutU16(ico, static_cast<std::uint16_t>(images.size()));
  // Image data follows the header and every directory entry, in the same order as the entries.
  std::uint32_t offset = kHeaderSize + kEntrySize * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const QImage& image = images[i].image;
    ico.append(static_cast<char>(image.width() & 0xFF));  // 256 is written as 0
    ico.append(static_cast<char>(image.height() & 0xFF));
    ico.append('\0');  // no palette
    ico.append('\0');  // reserved
    // Planes and bit depth repeat what the DIB header holds; PNG entries get the same values.
    PutU16(ico, 1);
    PutU16(ico, 32);
    PutU32(ico, static_cast<std::uint32_t>(data[i].size()));
    PutU32(ico, offset);
    offset += static_cast<std::uint32_t>(data[i].size());
  }
  for (const QByteArray& bytes : data) ico.append(bytes);
  return ico;
}

}  // namespace velkor::assets
