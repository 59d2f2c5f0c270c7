// SPDX-License-Identifier: MIT
#include "TestWindow.h"

#include "win/ResourceIds.h"

namespace velkor::win::testing {
namespace {

// RegisterOnce registers the window class under this name, and the constructor creates its windows
// with it.
constexpr wchar_t kClassName[] = L"VelkorShellTestWindow";

void RegisterOnce(WNDPROC procedure) {
  // A function-local static is initialised once, so the class is registered on the first call only
  // and later calls ignore their procedure argument.
  static const ATOM atom = [procedure] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass);
  }();
  (void)atom;
}

}  // namespace

TestWindow::TestWindow(bool withSmallIcon) {
  RegisterOnce(&TestWindow::Procedure);
  // Passing this as the creation parameter lets Procedure attach the object on WM_NCCREATE.
  m_window = CreateWindowExW(0, kClassName, L"Velkor test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 300,
                             200, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (m_window != nullptr && withSmallIcon) {
    // The icon is loaded here, so the destructor destroys it.
    m_smallIcon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(VELKOR_IDI_PROGRAM),
                                                IMAGE_ICON, 16, 16, 0));
    SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
  }
}

// The window, which was handed the icon by WM_SETICON, is destroyed before the icon.
TestWindow::~TestWindow() {
  if (m_window != nullptr) DestroyWindow(m_window);
  if (m_smallIcon != nullptr) DestroyIcon(m_smallIcon);
}

LRESULT CALLBACK TestWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE carries the CREATESTRUCTW with the object pointer. Messages that come before it
  // find no pointer and go straight to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // WM_NCCREATE itself is neither offered to the handler nor recorded.
  if (self != nullptr && message != WM_NCCREATE) {
    LRESULT result = 0;
    // A handler that returns true has set result and takes the message. Otherwise the message is
    // recorded and handled by default.
    if (self->m_handler && self->m_handler(message, wParam, lParam, result)) return result;
    self->m_passedOn.push_back(message);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool TestWindow::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (!done()) {
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return false;
    // Sleeps until input or the deadline instead of spinning. Posted WM_TIMER messages wake it as
    // input.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
      // Checks after each dispatched message, so a timer tick that satisfies done returns at once.
      if (done()) return true;
    }
  }
  return true;
}

}  // namespace velkor::win::testing
