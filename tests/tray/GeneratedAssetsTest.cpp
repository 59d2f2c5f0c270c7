// SPDX-License-Identifier: MIT
// The assets drawn at build time: the icons the program carries, the alert sound placed
// beside the binaries and the desktop icon for installing. Reads the build tree, writes nothing.
#include <QFile>
#include <QImage>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "IconPicture.h"
#include "tray/BuiltInIcons.h"
#include "tray/IcoLoader.h"

namespace {

// The facts ReadWav pulls out of a WAVE file; on failure only error is set and the other fields
// keep their zero defaults.
struct WavInfo {
  QString error;  // empty when the file is a whole RIFF/WAVE PCM file
  int format = 0;
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  QByteArray samples;
};

// Every failure path returns through here, so a failed read never carries half-filled format
// fields.
WavInfo Failed(const QString& why) {
  WavInfo info;
  info.error = why;
  return info;
}

// ICO and WAVE fields are both little-endian; the caller must keep at plus the field width inside
// b, since nothing here checks bounds.
quint16 U16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 U32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

// Walks the chunks as a player would, so a wrong size anywhere shows.
WavInfo ReadWav(const QByteArray& wav) {
  WavInfo info;
  if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
    return Failed(QStringLiteral("not RIFF/WAVE"));
  // The RIFF size counts everything after the 8-byte "RIFF" tag and size field, so a 1000-byte
  // file must say 992.
  if (U32(wav, 4) != static_cast<quint32>(wav.size() - 8))
    return Failed(QStringLiteral("RIFF size is not the file size"));
  bool haveFormat = false;
  // Chunks follow one another from byte 12 until the file ends, and unknown chunk ids are stepped
  // over by their size.
  for (qsizetype at = 12; at < wav.size();) {
    if (at + 8 > wav.size()) return Failed(QStringLiteral("cut chunk header"));
    const QByteArray id = wav.mid(at, 4);
    const qsizetype size = U32(wav, at + 4);
    // A chunk whose declared size reaches past the last byte fails here, before any of its bytes
    // are read.
    if (at + 8 + size > wav.size()) return Failed("chunk " + QString::fromLatin1(id) + " runs past the end");
    if (id == "fmt ") {
      if (size < 16) return Failed(QStringLiteral("short fmt chunk"));
      info.format = U16(wav, at + 8);
      info.channels = U16(wav, at + 10);
      info.sampleRate = static_cast<int>(U32(wav, at + 12));
      const quint32 byteRate = U32(wav, at + 16);
      const int blockAlign = U16(wav, at + 20);
      info.bitsPerSample = U16(wav, at + 22);
      // Block align is the bytes per frame: 2 channels of 16 bits give 4, and 1 channel gives 2.
      if (blockAlign != info.channels * info.bitsPerSample / 8) return Failed(QStringLiteral("wrong block align"));
      // Byte rate must be sample rate times block align; for example, 44100 Hz stereo 16-bit gives
      // 176400.
      if (byteRate != static_cast<quint32>(info.sampleRate * blockAlign))
        return Failed(QStringLiteral("wrong byte rate"));
      haveFormat = true;
    } else if (id == "data") {
      // A data chunk is only accepted once the format that describes it has been read.
      if (!haveFormat) return Failed(QStringLiteral("data before fmt"));
      info.samples = wav.mid(at + 8, size);
    }
    // Chunks start on even offsets, so an odd size gets one pad byte: a 5-byte chunk moves at
    // forward by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  // A file with no data chunk, or with an empty one, fails here.
  if (!haveFormat || info.samples.isEmpty()) return Failed(QStringLiteral("no fmt or no data"));
  return info;
}

}  // namespace

class GeneratedAssetsTest : public QObject {
  Q_OBJECT

 private slots:
  // The two rows check separate copies of the sound, whose paths come from the two macros.
  void ringWavIsAShortPcmChime_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("beside the app") << QStringLiteral(VELKOR_APP_RING_WAV);
    QTest::newRow("beside the runner") << QStringLiteral(VELKOR_CLI_RING_WAV);
  }
  void ringWavIsAShortPcmChime() {
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const WavInfo wav = ReadWav(file.readAll());
    QVERIFY2(wav.error.isEmpty(), qPrintable(wav.error));
    QCOMPARE(wav.format, 1);  // PCM
    QCOMPARE(wav.bitsPerSample, 16);
    QVERIFY(wav.channels == 1 || wav.channels == 2);
    QVERIFY(wav.sampleRate >= 8000 && wav.sampleRate <= 96000);
    // A frame holds one 16-bit sample for each channel.
    const int frameBytes = wav.channels * 2;
    QCOMPARE(wav.samples.size() % frameBytes, 0);
    // Seconds are whole frames over the rate: 48000 bytes of mono at 48000 Hz are 24000 frames,
    // which is 0.5 s.
    const double seconds = static_cast<double>(wav.samples.size() / frameBytes) / wav.sampleRate;
    QVERIFY2(seconds >= 0.4 && seconds <= 0.8, qPrintable(QString::number(seconds)));

    // Audible, not clipped, and starting and ending at rest so it does not click.
    int peak = 0;
    // Samples of every channel are walked together, so the peak is the loudest sample of any
    // channel.
    const qsizetype count = wav.samples.size() / 2;
    for (qsizetype i = 0; i < count; ++i)
      peak = std::max(peak, std::abs(int{qFromLittleEndian<qint16>(wav.samples.constData() + 2 * i)}));
    // Above 8000 of the 16-bit range counts as audible, and a peak at full scale counts as
    // clipped.
    QVERIFY2(peak > 8000 && peak < 32767, qPrintable(QString::number(peak)));
    // Only the first sample is read here, and the next check reads only the final one, which for
    // stereo is the last frame's second channel.
    QVERIFY(std::abs(int{qFromLittleEndian<qint16>(wav.samples.constData())}) < 500);
    QVERIFY(std::abs(int{qFromLittleEndian<qint16>(wav.samples.constData() + wav.samples.size() - 2)}) < 500);
  }

  // QList::value gives an empty array when an icon is missing, so that row fails the size check
  // instead of reading out of range.
  void carriedIconsHoldFiveImagesAt32Bits_data() {
    QTest::addColumn<QByteArray>("ico");
    QTest::newRow("normal") << velkor::tray::testing::NormalIconFile();
    QTest::newRow("red") << velkor::tray::FlashIcons().value(0);
    QTest::newRow("yellow") << velkor::tray::FlashIcons().value(1);
  }
  void carriedIconsHoldFiveImagesAt32Bits() {
    QFETCH(QByteArray, ico);
    // The file must be longer than the 6-byte header plus five 16-byte directory entries before
    // any of those fields are read.
    QVERIFY(ico.size() > 6 + 5 * 16);
    QCOMPARE(U16(ico, 0), 0);
    QCOMPARE(U16(ico, 2), 1);  // icon, not cursor
    QCOMPARE(U16(ico, 4), 5);
    // Entries are expected largest first, in this exact order.
    const int sides[] = {128, 64, 48, 32, 16};
    qsizetype expectedOffset = 6 + 5 * 16;
    for (int i = 0; i < 5; ++i) {
      const qsizetype entry = 6 + 16 * i;
      QCOMPARE(static_cast<quint8>(ico[entry]), sides[i]);
      QCOMPARE(static_cast<quint8>(ico[entry + 1]), sides[i]);
      QCOMPARE(U16(ico, entry + 4), 1);
      QCOMPARE(U16(ico, entry + 6), 32);
      // Images must lie end to end in directory order: the first starts at 86, just past the
      // directory, and each later one starts where the one before it ends.
      QCOMPARE(static_cast<qsizetype>(U32(ico, entry + 12)), expectedOffset);
      expectedOffset += U32(ico, entry + 8);
    }
    // After the last image the file ends, with no bytes left over.
    QCOMPARE(expectedOffset, ico.size());
    // The first image, the 128-pixel one, is stored as a PNG.
    QVERIFY(ico.mid(6 + 5 * 16, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
  }

  // The desktop icon installed into the hicolor theme is the normal icon, one PNG per size.
  void themeIconsArePngsOfTheNormalIcon_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("icoIndex");
    const int sides[] = {128, 64, 48, 32, 16};
    for (int i = 0; i < 5; ++i) QTest::newRow(qPrintable(QString::number(sides[i]))) << sides[i] << i;
  }
  void themeIconsArePngsOfTheNormalIcon() {
    QFETCH(int, side);
    QFETCH(int, icoIndex);
    // The adjacent literal joins the assets directory, and %1 is filled twice, so for example 48
    // gives "48x48".
    const QString path = QStringLiteral(VELKOR_ASSETS_DIR "/hicolor/%1x%1/apps/velkor-grabber.png").arg(side);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    // Both pictures are converted to ARGB32, so pixel() returns values in the same format.
    const QImage png = QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(png.size(), QSize(side, side));
    // icoIndex follows the same largest-first order as sides, so it picks the directory image of
    // this side.
    const velkor::tray::IcoIcon ico =
        velkor::tray::LoadIconFromIcoBytes(velkor::tray::testing::NormalIconFile(), icoIndex);
    QCOMPARE(ico.width, side);
    const QImage carried = ico.icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(carried.size(), png.size());
    int worst = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const QRgb a = png.pixel(x, y);
        const QRgb b = carried.pixel(x, y);
        // A pixel transparent in both pictures is skipped, because its colour channels are not
        // seen.
        if (qAlpha(a) == 0 && qAlpha(b) == 0) continue;
        worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                          std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
      }
    }
    // Each channel of each pixel may differ by at most 2 between the PNG and the decoded icon
    // image.
    QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
  }

  // Each of the five sizes must be offered; the icon may offer more.
  void normalIconOffersEverySize() {
    const QIcon icon = velkor::tray::NormalIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {128, 64, 48, 32, 16})
      QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
  }
};

QTEST_MAIN(GeneratedAssetsTest)
#include "GeneratedAssetsTest.moc"
