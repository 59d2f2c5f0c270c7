// SPDX-License-Identifier: MIT
// The parts of the window loaded as plugins on first use: the alert sound (Qt Multimedia)
// is loaded only when a file is played and plays through the plugin; the statistics
// window (Qt Charts) opens from its plugin; without its plugin either part stays silent or
// closed, says so once, and nothing else fails.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include "AppTestSuites.h"
#include "WindowFixture.h"
#include "app/PluginSoundPlayer.h"
#include "app/StatisticsWindowOpener.h"
#include "sound/SoundEffectFactory.h"
#include "support/TempDir.h"

namespace velkor::app::testing {

namespace {

// A valid WAV file of a tenth of a second of silence (8 kHz, 8-bit mono).
QString WriteSilentWav(const std::filesystem::path& directory, const char* name) {
  const QString path = QString::fromStdString((directory / name).string());
  constexpr quint32 kSamples = 800;
  QByteArray bytes;
  const auto put32 = [&bytes](quint32 value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>((value >> shift) & 0xff));
  };
  const auto put16 = [&bytes](quint16 value) {
    bytes.append(static_cast<char>(value & 0xff));
    bytes.append(static_cast<char>(value >> 8));
  };
  bytes.append("RIFF");
  put32(36 + kSamples);
  bytes.append("WAVEfmt ");
  put32(16);
  put16(1);     // PCM
  put16(1);     // mono
  put32(8000);  // samples per second
  put32(8000);  // bytes per second
  put16(1);     // block size
  put16(8);     // bits per sample
  bytes.append("data");
  put32(kSamples);
  bytes.append(QByteArray(kSamples, static_cast<char>(0x80)));  // the 8-bit silence level
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  return path;
}

QString Missing(const velkor::testing::TempDir& dir) {
  return QString::fromStdString((dir.path() / "velkor-nothing.so").string());
}

}  // namespace

class PluginLoadingTest : public QObject {
  Q_OBJECT

 private slots:
  void soundPluginIsLoadedOnTheFirstPlayedFileAndPlaysIt() {
    const velkor::testing::TempDir dir;
    const QString ring = WriteSilentWav(dir.path(), "ring.wav");
    const QString ding = WriteSilentWav(dir.path(), "叮.WAV");
    QVERIFY(!ring.isEmpty() && !ding.isEmpty());
    PluginSoundPlayer player(QStringLiteral(VELKOR_SOUND_PLUGIN));

    // A file that is not there plays nothing and loads nothing.
    player.Play(QString::fromStdString((dir.path() / "gone.wav").string()));
    QVERIFY(player.effect() == nullptr);

    player.Play(ring);
    QVERIFY(player.effect() != nullptr);
    QCOMPARE(player.effect()->Source(), QUrl::fromLocalFile(ring));
    player.Play(ding);
    QCOMPARE(player.effect()->Source(), QUrl::fromLocalFile(ding));
  }

  void soundWithoutItsPluginStaysSilentAndSaysSoOnce_data() {
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no such file") << QString() << QStringLiteral("velkor-nothing\\.so");
    QTest::newRow("another plugin") << QStringLiteral(VELKOR_STATISTICS_WINDOW_PLUGIN)
                                    << QStringLiteral("not a sound plugin");
  }

  void soundWithoutItsPluginStaysSilentAndSaysSoOnce() {
    QFETCH(QString, plugin);
    QFETCH(QString, reason);
    const velkor::testing::TempDir dir;
    if (plugin.isEmpty()) plugin = Missing(dir);
    const QString ring = WriteSilentWav(dir.path(), "ring.wav");
    PluginSoundPlayer player(plugin);

    const QRegularExpression warning(QStringLiteral("alert sounds stay silent: .*") + reason);
    QTest::ignoreMessage(QtWarningMsg, warning);
    player.Play(ring);
    QVERIFY(player.effect() == nullptr);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("alert sounds stay silent")));
    player.Play(ring);
    QVERIFY(player.effect() == nullptr);
  }

  void statisticsWindowOpensFromItsPlugin() {
    WindowFixture fixture;
    StatisticsWindowOpener opener(fixture.window(), [] {
      statistics::Snapshot snapshot;
      snapshot.won = 7;
      return snapshot;
    });
    opener.SetPluginPath(QStringLiteral(VELKOR_STATISTICS_WINDOW_PLUGIN));
    QVERIFY(opener.window() == nullptr);
    fixture.window().form().statisticsAction->trigger();
    QWidget* window = opener.window();
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("运行统计"));
    const auto* won = window->findChild<QLabel*>(QStringLiteral("won"));
    QVERIFY(won != nullptr);
    QCOMPARE(won->text(), QStringLiteral("7"));
    QVERIFY(window->findChild<QWidget*>(QStringLiteral("statisticsPlot")) != nullptr);
  }

  void statisticsWindowWithoutItsPluginOpensNothingAndSaysSoOnce() {
    const velkor::testing::TempDir dir;
    WindowFixture fixture;
    StatisticsWindowOpener opener(fixture.window(), [] { return statistics::Snapshot{}; });
    opener.SetPluginPath(Missing(dir));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("statistics window cannot open: .*nothing")));
    fixture.window().form().statisticsAction->trigger();
    QVERIFY(opener.window() == nullptr);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("statistics window cannot open")));
    fixture.window().form().statisticsAction->trigger();
    QVERIFY(opener.window() == nullptr);
    // The main window goes on as before.
    QVERIFY(fixture.window().form().startButton->isEnabled());
  }
};

std::unique_ptr<QObject> MakePluginLoadingTest() { return std::make_unique<PluginLoadingTest>(); }

}  // namespace velkor::app::testing

#include "PluginLoadingTest.moc"
