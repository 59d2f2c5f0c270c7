// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <functional>

namespace velkor::engine {
class StartStop;
}

namespace velkor::win {

class MainWindow;

// The end of the program when the main window goes (close button or the tray's
// "退出程序"): the tray icon goes, the window hides, the work is asked to stop, and once
// the work thread has ended the window is destroyed, which ends the message loop (and the
// program, with status 0). The message loop keeps running meanwhile (a timer looks at the
// work thread), so a work thread waiting for one of its window writes can always finish.
class ExitSequence {
 public:
  static constexpr UINT_PTR kTimer = 0x7E17;

  ExitSequence(MainWindow& window, engine::StartStop& work, std::function<void()> removeTrayIcon, UINT pollMs = 10);

  // Runs once; later calls do nothing.
  void Begin();
  [[nodiscard]] bool started() const { return m_started; }

 private:
  // True once the work thread has ended and the window is gone.
  bool CheckWork();

  MainWindow& m_window;
  engine::StartStop& m_work;
  std::function<void()> m_removeTrayIcon;
  UINT m_pollMs;
  bool m_started = false;
};

}  // namespace velkor::win
