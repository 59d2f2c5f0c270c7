// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::win {

// The program's notification-area icon on the main window: its tip, its clicks and the
// menu "托盘菜单", the flashing that announces a won task, the balloon tips, and the
// re-add after Explorer restarts ("TaskbarCreated"). Main thread only: the window hands
// the engine's requests over to its thread before calling.
class TrayIcon {
 public:
  static constexpr UINT kCallbackMessage = 123456;
  static constexpr UINT_PTR kFlashTimer = 321654;
  static constexpr UINT_PTR kBalloonTimer = 741852;
  static constexpr UINT kDefaultFlashPeriodMs = 500;
  static constexpr int kWonTaskFlashes = 20;

  struct Reactions {
    std::function<void()> restore;   // left click: the window back to its normal state, shown
    std::function<void()> minimise;  // middle click
    std::function<void()> exit;      // "托盘菜单" → "退出程序"
  };

  // Adds the icon with the window's small icon and `tip`; without a small icon on the
  // window there is no tray icon (and nothing flashes or balloons).
  TrayIcon(HWND window, std::wstring_view tip, Reactions reactions);
  ~TrayIcon();  // Remove()
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // The window procedure hands every message here first; true when the tray took it
  // (its callback message, its two timers), with `result` to return. "TaskbarCreated" is
  // re-added and reported as not taken, so the window sees it too.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Alternates the two icons made from image 0 of the first two .ico files, every
  // `periodMs`, for `flashes` flashes (0 or less: until stopped).
  void Flash(int flashes, const std::vector<std::string>& icoFiles, UINT periodMs = kDefaultFlashPeriodMs);
  // The won task's flashing: the two built-in flash icons, red first, 20 flashes.
  void FlashForWonTask();
  void StopFlash();
  // NIF_INFO balloon; with autoHide it is taken away after displayMs.
  void ShowBalloon(std::wstring_view title, std::wstring_view text, DWORD iconKind, UINT displayMs, bool autoHide);
  void HideBalloon();
  // Takes the icon out of the notification area for good (idempotent).
  void Remove();

  [[nodiscard]] bool shown() const;
  // The icon shown now (the normal one, or a flash icon), for tests.
  [[nodiscard]] HICON currentIcon() const;
  // The record as last handed to the shell (flags, tip, balloon fields), for tests.
  [[nodiscard]] const NOTIFYICONDATAW& record() const;

 private:
  struct State;
  State* m_state;
};

}  // namespace velkor::win
