// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace velkor::win {

// The tray's menu: "托盘菜单", whose one item is "退出程序".
inline constexpr wchar_t kTrayMenuTitle[] = L"托盘菜单";
inline constexpr wchar_t kTrayExitItem[] = L"退出程序";

// Pops the menu up at the pointer, owned by `window`, and waits for the user's choice;
// true when "退出程序" was chosen. The window is brought to the foreground first and
// posted WM_NULL after, so that a click elsewhere closes the menu.
[[nodiscard]] bool PopUpTrayMenu(HWND window);

}  // namespace velkor::win
