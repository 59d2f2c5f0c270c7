// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

// Owners for the system's handles: each frees its handle with the function that belongs
// to it, once, when it goes.
namespace velkor::win {

// unique_ptr calls its deleter only for a non-null handle. The test that matters here is therefore
// INVALID_HANDLE_VALUE, the second no-handle value some kernel calls return, which must not reach
// CloseHandle.
struct KernelHandleCloser {
  void operator()(HANDLE handle) const {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
struct WindowDestroyer {
  void operator()(HWND window) const {
    // IsWindow skips a window that has already been destroyed elsewhere, for example together with
    // its parent, so the owner ends without a second DestroyWindow.
    if (window != nullptr && IsWindow(window)) DestroyWindow(window);
  }
};
// Fonts and brushes share this deleter, because DeleteObject frees any kind of GDI object.
struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const {
    if (object != nullptr) DeleteObject(object);
  }
};
struct IconDestroyer {
  void operator()(HICON icon) const {
    if (icon != nullptr) DestroyIcon(icon);
  }
};
struct MenuDestroyer {
  void operator()(HMENU menu) const {
    // DestroyMenu also frees the menu's submenus.
    if (menu != nullptr) DestroyMenu(menu);
  }
};
struct LibraryFreer {
  void operator()(HMODULE module) const {
    // FreeLibrary lowers the module's reference count; the module is unloaded only when that count
    // reaches zero.
    if (module != nullptr) FreeLibrary(module);
  }
};

using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, KernelHandleCloser>;
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using OwnedBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectDeleter>;
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroyer>;
using OwnedMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;
using OwnedLibrary = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFreer>;

}  // namespace velkor::win
