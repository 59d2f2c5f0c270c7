// SPDX-License-Identifier: MIT
// The queue between the work thread and the window: a sender goes on without the main
// thread until the queue is full, then waits rather than drop; the main thread carries the
// events out in order, in slices that leave its event loop turns, and at the end carries
// out what is left.
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "AppTestSuites.h"
#include "WaitWithoutEvents.h"
#include "app/WindowEventQueue.h"

namespace velkor::app::testing {

namespace {

using namespace std::chrono_literals;

// A sender on a thread of its own, joined at the end.
class Sender {
 public:
  template <class Body>
  explicit Sender(Body body) : m_thread([this, body] {
      body(m_sent);
      m_finished = true;
    }) {}
  ~Sender() { m_thread.join(); }

  [[nodiscard]] int sent() const { return m_sent.load(); }
  [[nodiscard]] bool finished() const { return m_finished.load(); }

 private:
  std::atomic<int> m_sent{0};
  std::atomic<bool> m_finished{false};
  std::thread m_thread;
};

}  // namespace

class WindowEventQueueTest : public QObject {
  Q_OBJECT

 private slots:
  void aFullQueueHoldsTheSenderUntilTheMainThreadTakesEventsOut() {
    constexpr int kCapacity = 8;
    constexpr int kEvents = 100;
    std::vector<int> carriedOut;
    WindowEventQueue queue(kCapacity);
    Sender sender([&](std::atomic<int>& sent) {
      for (int i = 0; i < kEvents; ++i) {
        queue.Post([&carriedOut, i] { carriedOut.push_back(i); });
        ++sent;
      }
    });
    // The main thread runs no events: the sender gets as far as the queue holds, no further.
    QVERIFY(TrueWithoutEvents([&] { return sender.sent() == kCapacity; }));
    std::this_thread::sleep_for(50ms);
    QCOMPARE(sender.sent(), kCapacity);
    QCOMPARE(queue.queued(), std::size_t{kCapacity});
    QVERIFY(carriedOut.empty());

    QTRY_VERIFY_WITH_TIMEOUT(sender.finished(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(carriedOut.size(), std::size_t{kEvents}, 5000);
    for (int i = 0; i < kEvents; ++i) QCOMPARE(carriedOut[static_cast<std::size_t>(i)], i);
  }

  void aSenderWaitsOnlyForWhatItAsksToWaitFor() {
    WindowEventQueue queue;
    QTextEdit log;
    std::atomic<bool> waitedCallRan{false};
    Sender sender([&](std::atomic<int>& sent) {
      for (int i = 0; i < 500; ++i) {
        queue.PostText(log, QStringLiteral("第%1行\r\n").arg(i), Colour::Violet);
        ++sent;
      }
      queue.PostAndWait([&] { waitedCallRan = true; });
      ++sent;
    });
    // 500 lines go without the main thread; the call asked for waits for it.
    QVERIFY(TrueWithoutEvents([&] { return sender.sent() == 500; }));
    std::this_thread::sleep_for(50ms);
    QVERIFY(!sender.finished());
    QCOMPARE(log.document()->blockCount(), 1);

    QTRY_VERIFY_WITH_TIMEOUT(sender.finished(), 5000);
    QVERIFY(waitedCallRan);
    // Carried out after every line before it.
    QCOMPARE(log.document()->blockCount(), 501);
    QCOMPARE(log.document()->findBlockByNumber(499).text(), QStringLiteral("第499行"));
  }

  void aSliceLeavesTheEventLoopATurnAndTheNextSliceGoesOn() {
    constexpr auto kSlice = 10ms;
    constexpr int kEvents = 40;
    WindowEventQueue queue(WindowEventQueue::kDefaultCapacity, kSlice);
    std::vector<int> carriedOut;
    {
      Sender sender([&](std::atomic<int>&) {
        for (int i = 0; i < kEvents; ++i) {
          queue.Post([&carriedOut, i] {
            std::this_thread::sleep_for(2ms);
            carriedOut.push_back(i);
          });
        }
      });
    }
    queue.RunSlice();
    // 80 ms of work: one slice carries out part of it and leaves the rest for a later turn.
    QVERIFY(!carriedOut.empty());
    QVERIFY2(carriedOut.size() < std::size_t{kEvents}, qPrintable(QString::number(carriedOut.size())));
    QTRY_COMPARE_WITH_TIMEOUT(carriedOut.size(), std::size_t{kEvents}, 5000);
    for (int i = 0; i < kEvents; ++i) QCOMPARE(carriedOut[static_cast<std::size_t>(i)], i);
  }

  void anEventOnTheMainThreadComesAfterThoseQueuedBeforeIt() {
    WindowEventQueue queue;
    QTextEdit log;
    {
      Sender sender([&](std::atomic<int>&) {
        for (int i = 0; i < 3; ++i) queue.PostText(log, QStringLiteral("工作%1\r\n").arg(i), Colour::Violet);
      });
    }
    queue.PostText(log, QStringLiteral("主线程\r\n"), Colour::Red);
    // At once, behind the three lines the work thread sent first.
    QCOMPARE(log.toPlainText(), QStringLiteral("工作0\n工作1\n工作2\n主线程\n"));
    QCOMPARE(queue.queued(), std::size_t{0});
  }

  void whatIsLeftIsCarriedOutAtTheEnd() {
    QTextEdit log;
    bool called = false;
    {
      WindowEventQueue queue;
      Sender sender([&](std::atomic<int>&) {
        queue.PostText(log, QStringLiteral("最后一行\r\n"), Colour::Red);
        queue.Post([&called] { called = true; });
      });
    }
    QCOMPARE(log.toPlainText(), QStringLiteral("最后一行\n"));
    QVERIFY(called);
  }
};

std::unique_ptr<QObject> MakeWindowEventQueueTest() { return std::make_unique<WindowEventQueueTest>(); }

}  // namespace velkor::app::testing

#include "WindowEventQueueTest.moc"
