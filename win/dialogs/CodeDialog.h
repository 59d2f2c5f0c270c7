// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace velkor::win {

// Runs a modal dialog whose controls `procedure` creates in code at WM_INITDIALOG (which
// gets `parameter`): the system's dialog loop, keyboard navigation, Enter for IDOK and
// Escape for IDCANCEL. The size is in dialog units; the font is the system's dialog font.
INT_PTR RunCodeDialog(HWND owner, std::wstring_view title, int widthDlu, int heightDlu, DLGPROC procedure,
                      LPARAM parameter);

// A place in dialog units.
struct DluRect {
  int x;
  int y;
  int width;
  int height;
};

// Creates a child control of `dialog` at `place` (dialog units), with the dialog's font.
HWND AddControl(HWND dialog, const wchar_t* windowClass, std::wstring_view text, DWORD style, DluRect place, int id,
                DWORD extendedStyle = 0);

// The text of a dialog's control.
[[nodiscard]] std::wstring ControlText(HWND dialog, int id);

}  // namespace velkor::win
