// SPDX-License-Identifier: MIT
#include "win/tray/TrayMenu.h"

#include <memory>
#include <type_traits>

namespace velkor::win {
namespace {

constexpr UINT kExitCommand = 1;

struct MenuDeleter {
  void operator()(HMENU menu) const noexcept { DestroyMenu(menu); }
};
using OwnedMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

}  // namespace

bool PopUpTrayMenu(HWND window) {
  // The menu bar's hidden entry "托盘菜单" holds the item; destroying the bar destroys it.
  OwnedMenu bar(CreateMenu());
  HMENU popup = CreatePopupMenu();
  if (!bar || popup == nullptr) {
    if (popup != nullptr) DestroyMenu(popup);
    return false;
  }
  AppendMenuW(popup, MF_STRING, kExitCommand, kTrayExitItem);
  if (!AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(popup), kTrayMenuTitle)) {
    DestroyMenu(popup);
    return false;
  }

  POINT at{};
  GetCursorPos(&at);
  // Without the foreground the menu would stay open after a click outside it.
  SetForegroundWindow(window);
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr));
  PostMessageW(window, WM_NULL, 0, 0);
  return chosen == kExitCommand;
}

}  // namespace velkor::win
