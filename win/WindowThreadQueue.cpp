// SPDX-License-Identifier: MIT
#include "WindowThreadQueue.h"

#include <utility>

namespace velkor::win {

WindowThreadQueue::WindowThreadQueue(HWND window, UINT message, std::size_t capacity)
    : m_window(window), m_message(message), m_thread(GetCurrentThreadId()), m_capacity(capacity) {}

void WindowThreadQueue::Post(Call call) { Hand({std::move(call), nullptr}, false); }

void WindowThreadQueue::PostAndWait(Call call) { Hand({std::move(call), nullptr}, true); }

void WindowThreadQueue::Hand(Item item, bool wait) {
  if (OnWindowThread()) {
    // Queued calls run first, so this direct call does not overtake them.
    RunQueued();
    // If a RunQueued further up the stack is still running (a modal loop inside a call), the call
    // above returned at once, so this item has to wait in the queue.
    if (!m_running) {
      item.call();
      return;
    }
    // Inside a call that runs a modal loop: this one waits its turn behind the queued ones.
    std::lock_guard lock(m_mutex);
    m_items.push_back(std::move(item));
    AskForTurn();
    return;
  }
  bool done = false;
  std::unique_lock lock(m_mutex);
  // A full queue blocks the sender until RunQueued pops an item and notifies m_room.
  m_room.wait(lock, [this] { return m_items.size() < m_capacity; });
  // done lives in this stack frame. It stays valid because the sender does not return until the
  // window thread has set it under the mutex.
  if (wait) item.done = &done;
  m_items.push_back(std::move(item));
  AskForTurn();
  if (wait) m_done.wait(lock, [&done] { return done; });
}

void WindowThreadQueue::AskForTurn() {
  // Only one message is outstanding at a time; m_turnAsked stays true until RunQueued clears it.
  if (m_turnAsked) return;
  // If PostMessageW fails, the flag stays false, so the next item handed in tries to post again.
  m_turnAsked = PostMessageW(m_window, m_message, 0, 0) != 0;
}

void WindowThreadQueue::RunQueued() {
  if (m_running) return;
  m_running = true;
  const auto until = std::chrono::steady_clock::now() + kSlice;
  std::unique_lock lock(m_mutex);
  m_turnAsked = false;
  while (!m_items.empty()) {
    Item item = std::move(m_items.front());
    m_items.pop_front();
    m_room.notify_all();
    // The lock is released around the call, so that senders can queue meanwhile and the call
    // itself can post.
    lock.unlock();
    item.call();
    lock.lock();
    if (item.done != nullptr) {
      *item.done = true;
      m_done.notify_all();
    }
    // After kSlice (15 ms), the remaining items wait for the next message, which lets the window's
    // other messages through in between.
    if (std::chrono::steady_clock::now() > until) break;
  }
  if (!m_items.empty()) AskForTurn();
  m_running = false;
}

std::size_t WindowThreadQueue::queued() const {
  std::lock_guard lock(m_mutex);
  return m_items.size();
}

}  // namespace velkor::win
