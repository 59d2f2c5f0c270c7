// SPDX-License-Identifier: MIT
#include "win/tray/TrayIcon.h"

#include <shellapi.h>

#include <cstdint>

#include "win/tray/BuiltInIcons.h"
#include "win/tray/FieldText.h"
#include "win/tray/IcoIcon.h"
#include "win/tray/OwnedIcon.h"
#include "win/tray/TrayMenu.h"

namespace velkor::win {
namespace {

constexpr UINT kIconId = 1;
// Every icon or tip call says all three; a balloon call says only its own fields.
constexpr UINT kIconFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;

}  // namespace

struct TrayIcon::State {
  HWND window = nullptr;
  Reactions reactions;
  UINT taskbarCreated = 0;
  NOTIFYICONDATAW record{};
  bool shown = false;
  // [0] the normal icon (a copy of the window's), [1] the first and [2] the second flash icon.
  OwnedIcon icons[3];

  bool flashing = false;
  std::int64_t flashTotalTicks = 0;  // 0 or less: no end
  std::int64_t flashTicksDone = 0;
  // Which icon the next tick shows; kept when a flashing is cut short, so that the next one
  // goes on with the other colour.
  int flashPhase = 0;

  void Modify() { Shell_NotifyIconW(NIM_MODIFY, &record); }

  void ShowIcon(HICON icon) {
    record.uFlags = kIconFlags;
    record.hIcon = icon;
    Modify();
  }

  void SetBalloon(std::wstring_view title, std::wstring_view text, DWORD iconKind) {
    record.uFlags = NIF_INFO;
    FillField(record.szInfoTitle, title);
    FillField(record.szInfo, text);
    record.dwInfoFlags = iconKind;
    Modify();
  }
};

TrayIcon::TrayIcon(HWND window, std::wstring_view tip, Reactions reactions) : m_state(new State) {
  State& s = *m_state;
  s.window = window;
  s.reactions = std::move(reactions);
  s.taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");

  const auto small = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
  if (small == nullptr) return;
  // A copy of our own: the window may change or destroy its icon while the tray shows it.
  s.icons[0].reset(CopyIcon(small));
  if (!s.icons[0]) return;

  s.record.cbSize = sizeof(NOTIFYICONDATAW);
  s.record.hWnd = window;
  s.record.uID = kIconId;
  s.record.uFlags = kIconFlags;
  s.record.uCallbackMessage = kCallbackMessage;
  s.record.hIcon = s.icons[0].get();
  FillField(s.record.szTip, tip);
  Shell_NotifyIconW(NIM_ADD, &s.record);
  s.shown = true;
}

TrayIcon::~TrayIcon() {
  Remove();
  delete m_state;
}

bool TrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  State& s = *m_state;
  if (!s.shown) return false;
  if (message == s.taskbarCreated && s.taskbarCreated != 0) {
    // The new taskbar knows nothing of us: the icon as it shows now, with its tip.
    s.record.uFlags = kIconFlags;
    Shell_NotifyIconW(NIM_ADD, &s.record);
    return false;
  }
  if (message == WM_TIMER && wParam == kFlashTimer) {
    if (s.flashing) {
      s.flashPhase ^= 1;
      s.ShowIcon(s.icons[s.flashPhase == 1 ? 1 : 2].get());
      if (s.flashTotalTicks > 0 && ++s.flashTicksDone >= s.flashTotalTicks) {
        StopFlash();
        // Only a flashing that ran its course starts the next one on the first colour.
        s.flashPhase = 0;
      }
    }
    result = 0;
    return true;
  }
  if (message == WM_TIMER && wParam == kBalloonTimer) {
    HideBalloon();
    result = 0;
    return true;
  }
  if (message != kCallbackMessage) return false;

  result = 0;
  // Copies: a reaction may end the window, and this object with it.
  const HWND window = s.window;
  switch (LOWORD(lParam)) {
    case WM_LBUTTONDOWN:
      if (s.reactions.restore) s.reactions.restore();
      break;
    case WM_MBUTTONDOWN:
      if (!IsIconic(window) && s.reactions.minimise) s.reactions.minimise();
      break;
    case WM_RBUTTONDOWN:
      if (PopUpTrayMenu(window) && s.reactions.exit) {
        const std::function<void()> exit = s.reactions.exit;
        exit();
      }
      break;
    default:
      break;
  }
  return true;
}

void TrayIcon::Flash(int flashes, const std::vector<std::string>& icoFiles, UINT periodMs) {
  State& s = *m_state;
  if (!s.shown) return;
  StopFlash();
  s.flashTotalTicks = 2 * std::int64_t{flashes};
  if (icoFiles.size() < 2) return;
  // The old flash icons are no longer shown (the stop put the normal icon back).
  // A damaged file leaves its slot without an icon; its ticks then show none.
  s.icons[1] = LoadIconFromIcoBytes(icoFiles[0], 0).icon;
  s.icons[2] = LoadIconFromIcoBytes(icoFiles[1], 0).icon;
  s.flashing = SetTimer(s.window, kFlashTimer, periodMs, nullptr) != 0;
}

void TrayIcon::FlashForWonTask() { Flash(kWonTaskFlashes, BuiltInFlashIcons()); }

void TrayIcon::StopFlash() {
  State& s = *m_state;
  if (!s.shown) return;
  KillTimer(s.window, kFlashTimer);
  s.flashing = false;
  s.ShowIcon(s.icons[0].get());
  s.flashTicksDone = 0;
  s.flashTotalTicks = 0;
}

void TrayIcon::ShowBalloon(std::wstring_view title, std::wstring_view text, DWORD iconKind, UINT displayMs,
                           bool autoHide) {
  State& s = *m_state;
  if (!s.shown) return;
  s.SetBalloon(title, text, iconKind);
  // A second balloon before the first one's hiding restarts the time.
  if (autoHide) SetTimer(s.window, kBalloonTimer, displayMs, nullptr);
}

void TrayIcon::HideBalloon() {
  State& s = *m_state;
  if (!s.shown) return;
  KillTimer(s.window, kBalloonTimer);
  s.SetBalloon({}, {}, 0);
}

void TrayIcon::Remove() {
  State& s = *m_state;
  if (!s.shown) return;
  KillTimer(s.window, kFlashTimer);
  KillTimer(s.window, kBalloonTimer);
  s.flashing = false;
  Shell_NotifyIconW(NIM_DELETE, &s.record);
  s.shown = false;
}

bool TrayIcon::shown() const { return m_state->shown; }

HICON TrayIcon::currentIcon() const { return m_state->shown ? m_state->record.hIcon : nullptr; }

const NOTIFYICONDATAW& TrayIcon::record() const { return m_state->record; }

}  // namespace velkor::win
