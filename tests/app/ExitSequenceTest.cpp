// SPDX-License-Identifier: MIT
// The program's end: the tray icon goes first, the window hides, the work is asked to
// stop, and the end is announced only after the work thread, still writing to the
// window through the engine interface, has finished and handed the Start button back.
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "AppTestSuites.h"
#include "RecordingSound.h"
#include "RecordingTray.h"
#include "WindowFixture.h"
#include "app/ExitSequence.h"
#include "app/LogView.h"
#include "app/QtEngineEvents.h"
#include "app/WindowEventQueue.h"
#include "engine/StartStop.h"
#include "text/Encoding.h"

namespace velkor::app::testing {

namespace {

// A work thread that writes to the window until it is asked to stop, then writes a few
// last lines and returns the work to idle, as the engine's work thread does.
class WritingWork final : public engine::StartStop {
 public:
  explicit WritingWork(engine::EngineEvents& events) : m_window(events) {}
  ~WritingWork() override {
    m_stop = true;
    // A write of the thread may still wait for the main thread's events.
    static_cast<void>(QTest::qWaitFor([this] { return !m_running; }, 5000));
    if (m_thread.joinable()) m_thread.join();
  }

  void OnStartClicked() override {
    m_running = true;
    m_thread = std::thread([this] {
      m_window.WorkStateChanged(engine::WorkState::Working);
      while (!m_stop) {
        m_window.AppendLog(text::Utf8ToGbk("扫描中") + std::to_string(m_lines.load()) + "\r\n",
                           engine::Colour::Violet);
        ++m_lines;
      }
      for (int i = 0; i < 20; ++i) m_window.AppendLog(text::Utf8ToGbk("收尾\r\n"), engine::Colour::Red);
      m_window.WorkStateChanged(engine::WorkState::Idle);
      m_running = false;
    });
  }
  void RequestStop() override {
    ++m_stopRequests;
    m_stop = true;
  }
  [[nodiscard]] bool IsWorkRunning() const override { return m_running; }
  void JoinWork() override {
    ++m_joins;
    if (m_thread.joinable()) m_thread.join();
  }

  [[nodiscard]] int lines() const { return m_lines; }
  [[nodiscard]] int stopRequests() const { return m_stopRequests; }
  [[nodiscard]] int joins() const { return m_joins; }
  [[nodiscard]] bool joined() const { return !m_thread.joinable(); }

 private:
  engine::EngineEvents& m_window;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_running{false};
  std::atomic<int> m_lines{0};
  int m_stopRequests = 0;
  int m_joins = 0;
};

struct Program {
  explicit Program(std::size_t queueCapacity = WindowEventQueue::kDefaultCapacity)
      : events{fixture.window().form(), fixture.dialogs, tray, sound, fixture.runDirectory(), queueCapacity} {}

  WindowFixture fixture;
  RecordingTray tray;
  RecordingSound sound;
  QtEngineEvents events;
  WritingWork work{events};
  ExitSequence exit{fixture.window(), tray, work, std::chrono::milliseconds(1)};
};

}  // namespace

class ExitSequenceTest : public QObject {
  Q_OBJECT

 private slots:
  void closingWhileTheWorkRunsWaitsForItsLastWrites() {
    Program program;
    MainWindow& window = program.fixture.window();
    window.show();
    program.work.OnStartClicked();
    QTRY_VERIFY_WITH_TIMEOUT(program.work.lines() >= 3, 5000);

    QSignalSpy finished(&program.exit, &ExitSequence::finished);
    program.exit.Begin();
    // The tray icon and the window go at once; the work is still finishing.
    QCOMPARE(program.tray.calls, QStringList{QStringLiteral("remove")});
    QVERIFY(!window.isVisible());
    QCOMPARE(program.work.stopRequests(), 1);
    QCOMPARE(finished.count(), 0);
    QVERIFY(program.work.IsWorkRunning());

    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!program.work.IsWorkRunning());
    QVERIFY(program.work.joined());
    QCOMPARE(window.form().startButton->text(), QStringLiteral("开始工作(&W)"));
    QVERIFY(window.form().startButton->isEnabled());
    QVERIFY(window.form().activityLog->toPlainText().endsWith(QStringLiteral("收尾\n").repeated(20)));
  }

  void closingDuringAFloodOfLinesEndsWithEveryLineShown() {
    // A small queue the work thread keeps full.
    Program program(64);
    program.fixture.window().show();
    program.work.OnStartClicked();
    // The work thread writes as fast as it can; the window draws what it can meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(program.work.lines() >= 5000, 10000);
    // Without the main thread's events the work thread fills the queue and waits for room.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QSignalSpy finished(&program.exit, &ExitSequence::finished);
    program.exit.Begin();
    QVERIFY(finished.wait(10000));

    const int lines = program.work.lines();
    const QTextDocument& log = *program.fixture.window().form().activityLog->document();
    const int shown = std::min(lines, kLogMaxLines - 20);
    QCOMPARE(log.blockCount(), shown + 20 + 1);
    QTextBlock block = log.begin();
    for (int i = lines - shown; i < lines; ++i, block = block.next()) {
      QCOMPARE(block.text(), QStringLiteral("扫描中%1").arg(i));
    }
    for (int i = 0; i < 20; ++i, block = block.next()) QCOMPARE(block.text(), QStringLiteral("收尾"));
  }

  void closingWithNoWorkEndsAtOnce() {
    Program program;
    program.fixture.window().show();
    QSignalSpy finished(&program.exit, &ExitSequence::finished);
    program.exit.Begin();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(program.tray.calls, QStringList{QStringLiteral("remove")});
    QVERIFY(!program.fixture.window().isVisible());
    QCOMPARE(program.work.joins(), 1);
  }

  void closeButtonRunsTheSequenceOnce() {
    Program program;
    MainWindow& window = program.fixture.window();
    QObject::connect(&window, &MainWindow::exitRequested, &program.exit, &ExitSequence::Begin);
    window.show();
    QSignalSpy finished(&program.exit, &ExitSequence::finished);
    window.close();
    window.close();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(program.tray.calls, QStringList{QStringLiteral("remove")});
    QCOMPARE(program.work.stopRequests(), 1);
    QVERIFY(!window.isVisible());
  }
};

std::unique_ptr<QObject> MakeExitSequenceTest() { return std::make_unique<ExitSequenceTest>(); }

}  // namespace velkor::app::testing

#include "ExitSequenceTest.moc"
