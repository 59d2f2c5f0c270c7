// SPDX-License-Identifier: MIT
#include "FramePanel.h"

namespace velkor::win {

namespace {

// Window procedure of every kFramePanelClass window, the page panels and frames alike.
LRESULT CALLBACK FramePanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
      // GA_ROOT finds the top-level main window even through nested frames, such as a button in
      // WorkButtonsFrame in WorkPanel. The main window's reply is passed back to the child that
      // sent the message.
      return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT frame;
      GetClientRect(window, &frame);
      // The etched edge runs along the whole client rectangle. The class brush paints the inside.
      DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SIZE:
      // The frame is drawn along the edges: a new size draws it anew.
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterFramePanelClass(HINSTANCE instance) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // A class already registered for this instance counts as success, so a second call registers
  // nothing.
  if (GetClassInfoExW(instance, kFramePanelClass, &existing)) return true;
  WNDCLASSEXW frameClass{};
  frameClass.cbSize = sizeof(frameClass);
  frameClass.lpfnWndProc = FramePanelProc;
  frameClass.hInstance = instance;
  frameClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour index plus one is the Win32 form for a class background of that colour.
  frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  frameClass.lpszClassName = kFramePanelClass;
  return RegisterClassExW(&frameClass) != 0;
}

}  // namespace velkor::win
