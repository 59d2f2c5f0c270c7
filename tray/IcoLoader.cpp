// SPDX-License-Identifier: MIT
#include "IcoLoader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <cstdint>
#include <optional>
#include <string_view>

#include "icofile/IcoFile.h"

namespace velkor::tray {
namespace {

// The sizes of an .ico header and of one directory entry. The single image built below therefore
// starts at 6 + 16 = 22.
constexpr int kHeaderSize = 6;
constexpr int kEntrySize = 16;

// A non-owning view, valid only while bytes lives.
std::string_view View(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QImage DecodePng(std::string_view data) {
  QImage image;
  // A failed decode gives a null image.
  if (!image.loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size()), "PNG")) return {};
  return image;
}

// Qt reads DIB icon images through its ico image plugin; handing it a one-image .ico file
// around the data is the plugin's own input, so the AND mask and all bit depths are its job.
QImage DecodeDib(std::string_view dib) {
  // Without a shape from icofile::WholeDib, the result is a null image.
  const std::optional<icofile::DibShape> shape = icofile::WholeDib(dib);
  if (!shape) return {};

  QByteArray ico;
  // Writes value little-endian in width bytes. For example, put(22, 4) appends 16 00 00 00.
  auto put = [&ico](std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) ico.append(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  // Header fields: reserved 0, type 1 (icon), and one image. Then the entry: width and height (256
  // or more written as 0), palette count, reserved, planes, bit depth, data size and data offset.
  put(0, 2);
  put(1, 2);
  put(1, 2);
  put(shape->width < 256 ? shape->width : 0, 1);
  put(shape->height < 256 ? shape->height : 0, 1);
  put(shape->paletteSize < 256 ? static_cast<std::uint32_t>(shape->paletteSize) : 0, 1);
  put(0, 1);
  put(1, 2);
  put(shape->bitsPerPixel, 2);
  put(static_cast<std::uint32_t>(dib.size()), 4);
  put(static_cast<std::uint32_t>(kHeaderSize + kEntrySize), 4);
  ico.append(dib.data(), static_cast<qsizetype>(dib.size()));

  // The buffer and reader live only in this function; read() finishes before ico goes away.
  QBuffer buffer(&ico);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  return reader.read();
}

}  // namespace

QByteArray ClampedBytes(const QByteArray& bytes, qint64 start, qint64 length) {
  const std::string_view part = icofile::ClampedBytes(View(bytes), start, length);
  return {part.data(), static_cast<qsizetype>(part.size())};
}

// The width and height come from the directory entry even when decoding fails. Empty image data
// returns them with a null icon.
IcoIcon LoadIconFromIcoBytes(const QByteArray& bytes, int index) {
  const icofile::IcoImage image = icofile::FindIcoImage(View(bytes), index);
  IcoIcon result;
  result.width = image.width;
  result.height = image.height;
  if (image.data.empty()) return result;
  const QImage decoded = icofile::IsPngImage(image.data) ? DecodePng(image.data) : DecodeDib(image.data);
  if (!decoded.isNull()) result.icon = QIcon(QPixmap::fromImage(decoded));
  return result;
}

}  // namespace velkor::tray
