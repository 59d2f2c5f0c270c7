// SPDX-License-Identifier: MIT
// LoadIconFromIcoBytes on the program's own icons and on damaged ones: a damaged file
// gives no icon, never a crash or a read past its end.
#include <QSize>
#include <QTest>
#include <QtEndian>

#include "IconPicture.h"
#include "tray/BuiltInIcons.h"
#include "tray/IcoLoader.h"

using velkor::tray::ClampedBytes;
using velkor::tray::LoadIconFromIcoBytes;

namespace {

// The directory starts after the 6-byte header, and each entry in it takes 16 bytes.
constexpr int kEntriesAt = 6;
constexpr int kEntrySize = 16;

// Byte position of a field inside entry index: EntryField(0, 12) is 18, and EntryField(4, 8) is
// 78.
int EntryField(int index, int field) { return kEntriesAt + kEntrySize * index + field; }
// The image size is the entry field at 8 and the offset is the field at 12; the caller must keep
// the entry inside ico.
quint32 SizeOf(const QByteArray& ico, int index) {
  return qFromLittleEndian<quint32>(ico.constData() + EntryField(index, 8));
}
quint32 OffsetOf(const QByteArray& ico, int index) {
  return qFromLittleEndian<quint32>(ico.constData() + EntryField(index, 12));
}

// The array is taken by value, so the patched copy is returned and the caller's bytes stay as they
// were; at must lie inside it.
QByteArray WithU32(QByteArray bytes, int at, quint32 value) {
  qToLittleEndian(value, bytes.data() + at);
  return bytes;
}

QByteArray WithU16(QByteArray bytes, int at, quint16 value) {
  qToLittleEndian(value, bytes.data() + at);
  return bytes;
}

// Fills count bytes from from with filler; the range must already lie inside bytes.
QByteArray Overwritten(QByteArray bytes, qsizetype from, qsizetype count, char filler) {
  for (qsizetype i = from; i < from + count; ++i) bytes[i] = filler;
  return bytes;
}

}  // namespace

class IcoLoaderTest : public QObject {
  Q_OBJECT

 private slots:
  // Fifteen rows, three files of five images each, with image index i expected at sides[i] pixels.
  void programIcons_data() {
    QTest::addColumn<QByteArray>("ico");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("picture");
    const QList<QByteArray> flash = velkor::tray::FlashIcons();
    const QList<std::pair<QString, QByteArray>> files = {
        {"normal", velkor::tray::testing::NormalIconFile()}, {"red", flash.value(0)}, {"yellow", flash.value(1)}};
    const int sides[] = {128, 64, 48, 32, 16};
    for (const auto& [picture, ico] : files) {
      for (int index = 0; index < 5; ++index) {
        QTest::addRow("%s image %d", qPrintable(picture), index) << ico << index << sides[index] << picture;
      }
    }
  }
  void programIcons() {
    QFETCH(QByteArray, ico);
    QFETCH(int, index);
    QFETCH(int, side);
    QFETCH(QString, picture);
    const velkor::tray::IcoIcon loaded = LoadIconFromIcoBytes(ico, index);
    QVERIFY(!loaded.icon.isNull());
    QCOMPARE(loaded.width, side);
    QCOMPARE(loaded.height, side);
    // The loaded icon holds exactly one size, the chosen image, and none of the others.
    QCOMPARE(loaded.icon.availableSizes(), QList<QSize>{QSize(side, side)});
    // The colour check tells whether the right file's picture came out.
    QCOMPARE(velkor::tray::testing::PictureOf(loaded.icon), picture);
  }

  void damagedFiles_data() {
    QTest::addColumn<QByteArray>("ico");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("width");  // -1: whatever the damaged entry holds
    QTest::addColumn<int>("height");

    const QByteArray red = velkor::tray::FlashIcons().value(0);
    const qsizetype pngAt = OffsetOf(red, 0);
    const qsizetype pngSize = SizeOf(red, 0);
    const qsizetype dibAt = OffsetOf(red, 4);
    const qsizetype dibSize = SizeOf(red, 4);

    QTest::newRow("no data") << QByteArray() << 0 << 0 << 0;
    QTest::newRow("header cut to 3 bytes") << red.left(3) << 0 << 0 << 0;
    // Eight bytes hold the header plus entry 0's width and height bytes, so the loader still
    // reports 128 while giving no icon.
    QTest::newRow("entry cut after width and height") << red.left(8) << 0 << 128 << 128;
    // Eighteen bytes reach through entry 0's size field but stop just before its offset.
    QTest::newRow("entry cut before its offset") << red.left(EntryField(0, 12)) << 0 << 128 << 128;
    QTest::newRow("offset beyond the end")
        << WithU32(red, EntryField(0, 12), static_cast<quint32>(red.size() + 100)) << 0 << 128 << 128;
    QTest::newRow("offset at the end") << WithU32(red, EntryField(0, 12), static_cast<quint32>(red.size())) << 0 << 128
                                       << 128;
    // The offset 0x80000000 would be negative if read as a signed 32-bit int.
    QTest::newRow("offset of 2 GiB") << WithU32(red, EntryField(0, 12), 0x80000000u) << 0 << 128 << 128;
    // Cutting halfway through the PNG leaves the entry's size reaching past the end of the file.
    QTest::newRow("size past the end, PNG cut") << red.left(pngAt + pngSize / 2) << 0 << 128 << 128;
    // Image 4 is the 16-pixel entry, stored as a DIB.
    QTest::newRow("size past the end, DIB cut by a byte") << red.left(dibAt + dibSize - 1) << 4 << 16 << 16;
    QTest::newRow("size past the end, DIB cut in its header") << red.left(dibAt + 20) << 4 << 16 << 16;
    QTest::newRow("size 0") << WithU32(red, EntryField(0, 8), 0) << 0 << 128 << 128;
    // 0xFFFFFFFF is the size field with every bit set.
    QTest::newRow("size of -1") << WithU32(red, EntryField(0, 8), 0xFFFFFFFFu) << 0 << 128 << 128;
    QTest::newRow("size too short for the DIB")
        << WithU32(red, EntryField(4, 8), static_cast<quint32>(dibSize - 4)) << 4 << 16 << 16;
    QTest::newRow("garbage instead of the PNG") << Overwritten(red, pngAt, pngSize, 'x') << 0 << 128 << 128;
    QTest::newRow("PNG signature, then garbage") << Overwritten(red, pngAt + 8, pngSize - 8, '\x5a') << 0 << 128 << 128;
    QTest::newRow("garbage instead of the DIB") << Overwritten(red, dibAt, dibSize, '\xff') << 4 << 16 << 16;
    // Offsets here are in the DIB's own header: width at 4, bit count at 14 and compression at 16,
    // with the header size at 0.
    QTest::newRow("DIB claims a wider image") << WithU32(red, dibAt + 4, 64) << 4 << 16 << 16;
    QTest::newRow("DIB header size beyond its data") << WithU32(red, dibAt, 100000) << 4 << 16 << 16;
    QTest::newRow("DIB compressed") << WithU32(red, dibAt + 16, 1) << 4 << 16 << 16;
    QTest::newRow("DIB of 7 bits per pixel") << WithU16(red, dibAt + 14, 7) << 4 << 16 << 16;
    // Entry 5 of a five-image file lies in image 0's PNG bytes; they point nowhere.
    QTest::newRow("index just beyond the entries") << red << 5 << -1 << -1;
    // The header's count of 5 rules out this index, so no entry is read and width and height stay
    // 0.
    QTest::newRow("index far beyond the entries") << red << 100000 << 0 << 0;
    QTest::newRow("negative index") << red << -1 << 0 << 0;
  }
  void damagedFiles() {
    QFETCH(QByteArray, ico);
    QFETCH(int, index);
    QFETCH(int, width);
    QFETCH(int, height);
    const velkor::tray::IcoIcon loaded = LoadIconFromIcoBytes(ico, index);
    // Every row must give a null icon, while width and height still report what the readable entry
    // held.
    QVERIFY(loaded.icon.isNull());
    if (width >= 0) QCOMPARE(loaded.width, width);
    if (height >= 0) QCOMPARE(loaded.height, height);
  }

  // The same damaged image fails however the rest of the file looks: the first image of
  // a file can be made while its last one is cut.
  void aCutLastImageLeavesTheOthers() {
    const QByteArray red = velkor::tray::FlashIcons().value(0);
    // Ten bytes of image 4 are kept; images follow in entry order, so images 0 to 3 stay whole.
    const QByteArray cut = red.left(OffsetOf(red, 4) + 10);
    QVERIFY(!LoadIconFromIcoBytes(cut, 0).icon.isNull());
    QVERIFY(!LoadIconFromIcoBytes(cut, 3).icon.isNull());
    QVERIFY(LoadIconFromIcoBytes(cut, 4).icon.isNull());
  }

  // ClampedBytes returns the part of [start, start + length) that lies inside bytes, and an empty
  // array when nothing does.
  void clampedRanges_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray abc("abcdef");
    QTest::newRow("inside") << abc << qint64{1} << qint64{3} << QByteArray("bcd");
    QTest::newRow("whole") << abc << qint64{0} << qint64{6} << abc;
    QTest::newRow("runs past the end") << abc << qint64{4} << qint64{10} << QByteArray("ef");
    // A length of 2^40 must clamp to the one remaining byte rather than overflow when added to
    // start.
    QTest::newRow("huge length") << abc << qint64{5} << (qint64{1} << 40) << QByteArray("f");
    QTest::newRow("start at the end") << abc << qint64{6} << qint64{1} << QByteArray();
    QTest::newRow("start beyond the end") << abc << qint64{7} << qint64{1} << QByteArray();
    QTest::newRow("negative start") << abc << qint64{-1} << qint64{3} << QByteArray();
    QTest::newRow("length 0") << abc << qint64{2} << qint64{0} << QByteArray();
    QTest::newRow("negative length") << abc << qint64{2} << qint64{-1} << QByteArray();
    QTest::newRow("no data") << QByteArray() << qint64{0} << qint64{1} << QByteArray();
  }
  void clampedRanges() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(QByteArray, expected);
    QCOMPARE(ClampedBytes(bytes, start, length), expected);
  }
};

QTEST_MAIN(IcoLoaderTest)
#include "IcoLoaderTest.moc"
