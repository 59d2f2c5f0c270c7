// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "LogView.h"

class QTextEdit;

namespace velkor::app {

// The engine's events on their way from the work thread to the window: handed over to the
// thread that made the queue (the main thread) and carried out there one at a time, in the
// order they were handed over. The sender does not wait for a log line to be drawn, as it
// does not wait for a terminal to show one; it waits only when it asks to (a message box
// it needs closed, the end of the work that must find every line drawn).
//
// The queue is bounded: a sender that finds it full waits until the main thread has taken
// half of it out, so nothing is dropped and a flood of lines costs bounded memory. The main
// thread carries out the queued events from its event loop in slices of bounded time, so
// that it goes on painting and answering the user during a flood; lines in a row for one
// log are drawn together (laid out, trimmed to the log's cap and scrolled once). An event
// sent on the main thread is carried out at once, after those queued before it.
class WindowEventQueue {
 public:
  using Call = std::function<void()>;

  static constexpr std::size_t kDefaultCapacity = 4096;
  static constexpr std::chrono::milliseconds kDefaultSlice{10};
  // Lines drawn together at most: a draw of a full queue would keep the user waiting.
  static constexpr std::size_t kMaxLinesPerDraw = 1024;

  explicit WindowEventQueue(std::size_t capacity = kDefaultCapacity, std::chrono::milliseconds slice = kDefaultSlice);
  // Carries out what is still queued (on the main thread).
  ~WindowEventQueue();
  WindowEventQueue(const WindowEventQueue&) = delete;
  WindowEventQueue& operator=(const WindowEventQueue&) = delete;

  // A text appended to a log (AppendColouredText).
  void PostText(QTextEdit& log, QString text, Colour colour);
  // Any other change of the window.
  void Post(Call call);
  // As Post, but returns only once call has been carried out, after everything queued
  // before it: for an answer the sender needs, or a guarantee that what it sent is shown.
  void PostAndWait(Call call);

  // The main thread's part: carries out queued events for at most one slice (a run of
  // lines for one log is drawn whole), and asks the event loop for another turn when some
  // are left.
  void RunSlice();

  [[nodiscard]] bool OnMainThread() const;
  // Events handed over and not yet carried out.
  [[nodiscard]] std::size_t queued() const;

 private:
  struct Item {
    QTextEdit* log = nullptr;  // a text for this log, or else a call
    ColouredText text;
    Call call;
    bool* done = nullptr;  // set under the mutex once carried out, for a sender that waits
  };

  void Hand(Item item, bool wait);
  // Carries out the first `count` queued events (fewer if fewer are queued), stopping early
  // once `until` has passed.
  void RunFirst(std::size_t count, std::chrono::steady_clock::time_point until);
  void CarryOut(Item& item);
  void AskForSlice();

  QObject m_context;  // lives on the main thread; the event loop's turns are posted to it
  const std::size_t m_capacity;
  const std::chrono::milliseconds m_slice;
  mutable std::mutex m_mutex;
  std::condition_variable m_room;  // a sender waits for room in a full queue
  std::condition_variable m_done;  // a sender waits for its event to be carried out
  std::deque<Item> m_items;
  bool m_slicePosted = false;  // a turn of the event loop is asked for and has not begun
  int m_waitingForRoom = 0;
};

}  // namespace velkor::app
