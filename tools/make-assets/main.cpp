// SPDX-License-Identifier: MIT
// velkor-make-assets OUTPUT_DIR: writes normal.ico, flash-red.ico, flash-yellow.ico,
// WAV/ring.wav and the desktop icon hicolor/<size>x<size>/apps/velkor-grabber.png into
// OUTPUT_DIR.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "ChimeWriter.h"
#include "IcoWriter.h"
#include "IconArt.h"

namespace {

using velkor::assets::IconPicture;

// Image 0 is the 128-pixel one: it is the image the tray flashes. PNG keeps it small;
// the smaller images are plain DIBs, which every .ico reader knows.
QByteArray MakeIcon(IconPicture picture) {
  std::vector<velkor::assets::IcoEntryImage> images;
  for (int size : {128, 64, 48, 32, 16}) {
    images.push_back({velkor::assets::DrawIcon(picture, size), size == 128});
  }
  return velkor::assets::WriteIco(images);
}

// The icon theme wants one PNG per size, laid out as it is installed.
constexpr int kThemeSizes[] = {16, 32, 48, 64, 128};

QString ThemeIconPath(int size) { return QStringLiteral("hicolor/%1x%1/apps/velkor-grabber.png").arg(size); }

QByteArray MakePng(IconPicture picture, int size) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !velkor::assets::DrawIcon(picture, size).save(&buffer, "PNG")) return {};
  return bytes;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
      !file.flush()) {
    std::fprintf(stderr, "velkor-make-assets: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velkor-make-assets OUTPUT_DIR\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  bool made = out.mkpath(QStringLiteral("WAV"));
  for (int size : kThemeSizes) made = made && out.mkpath(QFileInfo(ThemeIconPath(size)).path());
  if (!made) {
    std::fprintf(stderr, "velkor-make-assets: cannot create %s\n", argv[1]);
    return 1;
  }
  bool ok = WriteFile(out.filePath(QStringLiteral("normal.ico")), MakeIcon(IconPicture::Normal)) &&
            WriteFile(out.filePath(QStringLiteral("flash-red.ico")), MakeIcon(IconPicture::RedCheck)) &&
            WriteFile(out.filePath(QStringLiteral("flash-yellow.ico")), MakeIcon(IconPicture::YellowCheck)) &&
            WriteFile(out.filePath(QStringLiteral("WAV/ring.wav")), velkor::assets::MakeChimeWav());
  for (int size : kThemeSizes)
    ok = ok && WriteFile(out.filePath(ThemeIconPath(size)), MakePng(IconPicture::Normal, size));
  return ok ? 0 : 1;
}
