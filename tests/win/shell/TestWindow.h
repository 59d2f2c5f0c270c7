// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace velkor::win::testing {

// A hidden top-level window for the tests: its procedure offers every message to
// `handler` first (as the program's window hands them to its tray) and records the
// messages left to it.
class TestWindow {
 public:
  using Handler = std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)>;

  // withSmallIcon: the window's small icon is set (WM_SETICON) from the program icon resource.
  explicit TestWindow(bool withSmallIcon);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  [[nodiscard]] HWND handle() const { return m_window; }
  [[nodiscard]] HICON smallIcon() const { return m_smallIcon; }
  void SetHandler(Handler handler) { m_handler = std::move(handler); }
  // The messages the handler did not take, in order.
  [[nodiscard]] const std::vector<UINT>& passedOn() const { return m_passedOn; }

  // Dispatches this thread's messages until `done` holds or `timeoutMs` has passed; true
  // when `done` held.
  static bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window = nullptr;
  HICON m_smallIcon = nullptr;
  Handler m_handler;
  std::vector<UINT> m_passedOn;
};

}  // namespace velkor::win::testing
