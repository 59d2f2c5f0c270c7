// SPDX-License-Identifier: MIT
#include "WindowEventQueue.h"

#include <QThread>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace velkor::app {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

}  // namespace

WindowEventQueue::WindowEventQueue(std::size_t capacity, std::chrono::milliseconds slice)
    : m_capacity(std::max<std::size_t>(capacity, 1)), m_slice(slice) {}

WindowEventQueue::~WindowEventQueue() {
  // Nothing handed over is lost; a turn still posted goes with m_context.
  if (OnMainThread()) RunFirst(kAll, Clock::time_point::max());
}

bool WindowEventQueue::OnMainThread() const { return QThread::currentThread() == m_context.thread(); }

std::size_t WindowEventQueue::queued() const {
  std::lock_guard lock(m_mutex);
  return m_items.size();
}

void WindowEventQueue::PostText(QTextEdit& log, QString text, Colour colour) {
  Hand({&log, {std::move(text), colour}, {}, nullptr}, false);
}

void WindowEventQueue::Post(Call call) { Hand({nullptr, {}, std::move(call), nullptr}, false); }

void WindowEventQueue::PostAndWait(Call call) { Hand({nullptr, {}, std::move(call), nullptr}, true); }

void WindowEventQueue::Hand(Item item, bool wait) {
  if (OnMainThread()) {
    std::size_t before = 0;
    {
      std::lock_guard lock(m_mutex);
      before = m_items.size();
    }
    // Only what came before: a sender that keeps the queue full must not hold this one up.
    RunFirst(before, Clock::time_point::max());
    CarryOut(item);
    return;
  }
  bool done = false;
  if (wait) item.done = &done;
  std::unique_lock lock(m_mutex);
  if (m_items.size() >= m_capacity) {
    // Woken once half the queue has been carried out, not at every event.
    ++m_waitingForRoom;
    m_room.wait(lock, [this] { return m_items.size() <= m_capacity / 2; });
    --m_waitingForRoom;
  }
  m_items.push_back(std::move(item));
  if (!m_slicePosted) {
    m_slicePosted = true;
    lock.unlock();
    AskForSlice();
    lock.lock();
  }
  // The main thread keeps running its event loop, also while the exit sequence waits for
  // the work thread, so every wait here ends.
  if (wait) m_done.wait(lock, [&done] { return done; });
}

void WindowEventQueue::RunSlice() {
  {
    std::lock_guard lock(m_mutex);
    m_slicePosted = false;
  }
  RunFirst(kAll, Clock::now() + m_slice);
  bool ask = false;
  {
    std::lock_guard lock(m_mutex);
    ask = !m_items.empty() && !m_slicePosted;
    if (ask) m_slicePosted = true;
  }
  // Another turn, after the events waiting in the loop (paints, the user's input).
  if (ask) AskForSlice();
}

void WindowEventQueue::RunFirst(std::size_t count, Clock::time_point until) {
  std::size_t ran = 0;
  std::vector<ColouredText> texts;
  while (ran < count) {
    QTextEdit* log = nullptr;
    Item item;
    {
      std::lock_guard lock(m_mutex);
      if (m_items.empty()) return;
      log = m_items.front().log;
      if (log != nullptr) {
        texts.clear();
        while (!m_items.empty() && m_items.front().log == log && texts.size() < kMaxLinesPerDraw &&
               ran + texts.size() < count) {
          texts.push_back(std::move(m_items.front().text));
          m_items.pop_front();
        }
      } else {
        item = std::move(m_items.front());
        m_items.pop_front();
      }
      if (m_waitingForRoom > 0 && m_items.size() <= m_capacity / 2) m_room.notify_all();
    }
    if (log != nullptr) {
      AppendColouredTexts(*log, texts);
      ran += texts.size();
    } else {
      CarryOut(item);
      ++ran;
    }
    if (until != Clock::time_point::max() && Clock::now() >= until) return;
  }
}

void WindowEventQueue::CarryOut(Item& item) {
  // A waiting sender is released even if the call throws.
  struct Release {
    WindowEventQueue& queue;
    bool* done;
    ~Release() {
      if (done == nullptr) return;
      std::lock_guard lock(queue.m_mutex);
      *done = true;
      queue.m_done.notify_all();
    }
  } release{*this, item.done};
  if (item.log != nullptr) {
    AppendColouredText(*item.log, item.text.text, item.text.colour);
  } else {
    item.call();
  }
}

void WindowEventQueue::AskForSlice() {
  QMetaObject::invokeMethod(&m_context, [this] { RunSlice(); }, Qt::QueuedConnection);
}

}  // namespace velkor::app
