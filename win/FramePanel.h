// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace velkor::win {

// The window class of the group boxes that carry controls (the page panels and the
// frames): an etched frame on the dialog colour, whose children's commands and
// notifications go on to the main window, so that one window procedure handles them all.
inline constexpr wchar_t kFramePanelClass[] = L"VelkorFramePanel";

// Registers the class once per process; true when it is registered.
bool RegisterFramePanelClass(HINSTANCE instance);

}  // namespace velkor::win
