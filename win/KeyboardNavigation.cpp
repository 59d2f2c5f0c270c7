// SPDX-License-Identifier: MIT
#include "KeyboardNavigation.h"

#include <commctrl.h>

#include <cwctype>
#include <string>

#include "MainWindowForm.h"

namespace velkor::win {

namespace {

bool CanTakeFocus(const MainWindowForm& form, ControlId id, int page) {
  return PageOf(id) == page && IsWindowEnabled(form[id]) && IsWindowVisible(form[id]);
}

// The chain's control that holds the focus (the focus may be on a part of it).
std::optional<ControlId> ChainControlOf(const MainWindowForm& form, HWND focus) {
  for (HWND at = focus; at != nullptr; at = GetParent(at)) {
    for (ControlId id : kTabChain) {
      if (form[id] == at) return id;
    }
  }
  return std::nullopt;
}

bool ClickMnemonic(const MainWindowForm& form, wchar_t letter) {
  for (const FormEntry& entry : FormTable()) {
    if (entry.kind != ControlKind::Button) continue;
    HWND button = form[entry.id];
    if (!IsWindowVisible(button) || !IsWindowEnabled(button)) continue;
    const std::wstring caption = form.Text(entry.id);
    const std::size_t amp = caption.find(L'&');
    if (amp == std::wstring::npos || amp + 1 >= caption.size()) continue;
    if (std::towupper(caption[amp + 1]) != std::towupper(letter)) continue;
    SendMessageW(button, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

}  // namespace

std::optional<ControlId> NextInTabChain(const MainWindowForm& form, std::optional<ControlId> from, int page,
                                        bool forward) {
  const int count = static_cast<int>(kTabChain.size());
  int start = forward ? -1 : 0;
  if (from) {
    for (int i = 0; i < count; ++i) {
      if (kTabChain[static_cast<std::size_t>(i)] == *from) start = i;
    }
  }
  for (int step = 1; step <= count; ++step) {
    const int i = ((start + (forward ? step : -step)) % count + count) % count;
    const ControlId id = kTabChain[static_cast<std::size_t>(i)];
    if (CanTakeFocus(form, id, page)) return id;
  }
  return std::nullopt;
}

bool HandleNavigationKey(const MSG& message, HWND mainWindow, const MainWindowForm& form) {
  if (message.hwnd != mainWindow && !IsChild(mainWindow, message.hwnd)) return false;
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 &&
      GetKeyState(VK_MENU) >= 0) {
    // An open drop-down list keeps its keys.
    if (SendMessageW(form[ControlId::ShopArea], CB_GETDROPPEDSTATE, 0, 0)) return false;
    const bool forward = GetKeyState(VK_SHIFT) >= 0;
    if (const auto next = NextInTabChain(form, ChainControlOf(form, GetFocus()), form.currentPage(), forward)) {
      SetFocus(form[*next]);
      // An edit box shows its whole text chosen, as a dialog's does.
      if (const ControlKind kind = Entry(*next).kind; kind == ControlKind::Edit || kind == ControlKind::Password) {
        SendMessageW(form[*next], EM_SETSEL, 0, -1);
      }
    }
    return true;
  }
  if (message.message == WM_SYSCHAR) return ClickMnemonic(form, static_cast<wchar_t>(message.wParam));
  // Enter and Esc mean nothing in a one-line box of a window that is not a dialog; the box
  // would only beep.
  if (message.message == WM_CHAR && (message.wParam == L'\r' || message.wParam == 0x1B)) {
    wchar_t kind[16] = {};
    GetClassNameW(message.hwnd, kind, 16);
    return _wcsicmp(kind, WC_EDITW) == 0;
  }
  return false;
}

}  // namespace velkor::win
