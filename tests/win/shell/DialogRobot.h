// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace velkor::win::testing {

// Works a modal dialog from inside its own loop, as a user would: a thread timer finds the
// dialog by its title and runs the steps in turn, each until it says it is done (so a
// step can wait for something). A dialog that is still open when the time is up is
// ended, so that a failing test never hangs.
class DialogRobot {
 public:
  using Step = std::function<bool(HWND dialog)>;

  DialogRobot(std::wstring title, std::vector<Step> steps, DWORD timeoutMs = 20000);
  ~DialogRobot();
  DialogRobot(const DialogRobot&) = delete;
  DialogRobot& operator=(const DialogRobot&) = delete;

  // Every step ran to its end.
  [[nodiscard]] bool finished() const { return m_next == m_steps.size(); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

  std::wstring m_title;
  std::vector<Step> m_steps;
  std::size_t m_next = 0;
  ULONGLONG m_deadline;
  UINT_PTR m_timer = 0;
};

// Presses a dialog's button as a click does.
void Press(HWND dialog, int id);

// The colour a dialog gives a static control's text.
[[nodiscard]] COLORREF StaticTextColour(HWND dialog, int id);

// The text of a dialog's control.
[[nodiscard]] std::wstring TextOf(HWND dialog, int id);

}  // namespace velkor::win::testing
