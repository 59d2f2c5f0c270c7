// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace velkor::win {

// Calls on their way from other threads (the work thread, the notification channels) to
// the window's thread: queued, announced with one PostMessageW to the window, and carried
// out there in the order they were queued, when the window procedure hands the message to
// RunQueued. The sender never sends a message into the window (which may be waiting for
// it); it waits only when it asks to (a message box it needs closed, the end of the work),
// on a flag the window thread sets. The queue is bounded: a sender that finds it full
// waits until the window thread has taken items out, so a flood costs bounded memory. A
// call made on the window thread itself is carried out at once, after those queued.
class WindowThreadQueue {
 public:
  using Call = std::function<void()>;
  static constexpr std::size_t kDefaultCapacity = 4096;
  static constexpr std::chrono::milliseconds kSlice{15};

  // Made on the window's thread; `message` is the window's message for RunQueued.
  WindowThreadQueue(HWND window, UINT message, std::size_t capacity = kDefaultCapacity);
  WindowThreadQueue(const WindowThreadQueue&) = delete;
  WindowThreadQueue& operator=(const WindowThreadQueue&) = delete;

  void Post(Call call);
  // As Post, and returns once the call has been carried out.
  void PostAndWait(Call call);

  // The window thread's part, on `message`: carries out queued calls for one slice of time
  // and asks for another turn when some are left. A call that runs a modal loop (a
  // message box) is not overtaken: turns within it do nothing.
  void RunQueued();

  [[nodiscard]] bool OnWindowThread() const { return GetCurrentThreadId() == m_thread; }
  [[nodiscard]] std::size_t queued() const;

 private:
  struct Item {
    Call call;
    bool* done = nullptr;
  };
  void Hand(Item item, bool wait);
  void AskForTurn();  // under m_mutex

  HWND m_window;
  UINT m_message;
  DWORD m_thread;
  std::size_t m_capacity;
  mutable std::mutex m_mutex;
  std::condition_variable m_room;
  std::condition_variable m_done;
  std::deque<Item> m_items;
  bool m_turnAsked = false;
  bool m_running = false;
};

}  // namespace velkor::win
