// SPDX-License-Identifier: MIT
#include "DialogRobot.h"

namespace velkor::win::testing {
namespace {

// Tick is a plain timer callback with no user data, so it reaches the live robot only through this
// pointer; a second robot made while one lives takes it over, and the first one's destructor
// clears it.
DialogRobot* g_running = nullptr;  // one robot at a time, on the test's thread

}  // namespace

DialogRobot::DialogRobot(std::wstring title, std::vector<Step> steps, DWORD timeoutMs)
    : m_title(std::move(title)), m_steps(std::move(steps)), m_deadline(GetTickCount64() + timeoutMs) {
  g_running = this;
  // A thread timer, with no window, fires every 20 ms through any message loop on this thread, the
  // modal dialog's own loop included, so the steps run while the dialog call blocks.
  m_timer = SetTimer(nullptr, 0, 20, &DialogRobot::Tick);
}

DialogRobot::~DialogRobot() {
  // Tick sets m_timer to 0 once it kills the timer itself, so the timer is only killed here if it
  // is still running.
  if (m_timer != 0) KillTimer(nullptr, m_timer);
  g_running = nullptr;
}

void CALLBACK DialogRobot::Tick(HWND, UINT, UINT_PTR, DWORD) {
  DialogRobot* self = g_running;
  if (self == nullptr || self->finished()) return;
  // "#32770" is the system dialog class; the dialog is matched by that class and its exact title.
  HWND dialog = FindWindowW(L"#32770", self->m_title.c_str());
  // The deadline comes before the visibility check, so a dialog that is still hidden at the
  // deadline is ended too.
  if (GetTickCount64() > self->m_deadline) {
    KillTimer(nullptr, self->m_timer);
    self->m_timer = 0;
    if (dialog != nullptr) EndDialog(dialog, IDABORT);
    return;
  }
  if (dialog == nullptr || !IsWindowVisible(dialog)) return;
  // At most one step runs per tick. A step that returns false is called again on the next tick.
  if (self->m_steps[self->m_next](dialog)) ++self->m_next;
  if (self->finished() && self->m_timer != 0) {
    KillTimer(nullptr, self->m_timer);
    self->m_timer = 0;
  }
}

void Press(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }

COLORREF StaticTextColour(HWND dialog, int id) {
  HDC dc = CreateCompatibleDC(nullptr);
  // A sentinel colour: if the dialog's handler leaves the text colour alone, this same value comes
  // back.
  SetTextColor(dc, RGB(1, 2, 3));
  // Sent straight to the dialog, as painting the static would be, so the colour returned is the
  // one the dialog picks for that control.
  SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  const COLORREF colour = GetTextColor(dc);
  DeleteDC(dc);
  return colour;
}

std::wstring TextOf(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  // The extra element leaves room for the terminator that GetWindowTextW writes; the resize then
  // cuts the string to the count actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace velkor::win::testing
