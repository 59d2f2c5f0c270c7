// SPDX-License-Identifier: MIT
#include "win/dialogs/NotifySettingsDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <thread>

#include "notify/TestNotification.h"
#include "system/WideText.h"
#include "win/dialogs/CodeDialog.h"
#include "win/dialogs/DialogControlIds.h"

namespace velkor::win {
namespace {

namespace ids = dialog_ids;

// A finished test send, handed from its thread to the dialog's.
constexpr UINT kTestDoneMessage = WM_APP + 1;
// The red used for the status line while it reports a problem.
constexpr COLORREF kProblemColour = RGB(0xC0, 0x00, 0x00);

// Allocated by the test thread and handed to the dialog through the lParam of kTestDoneMessage.
// Whoever takes it out of the queue frees it.
struct TestOutcome {
  bool ok = false;
  std::wstring message;
};

// State for one run of the dialog. `shownMinutes` is the last loaded minute count, used when the
// minutes field holds no number. `problem` decides the colour of the status line. `testThread`
// runs at most one test send at a time.
struct NotifyDialog {
  const std::filesystem::path& file;
  settings::PasswordStore& secrets;
  const std::function<void(const notify::NotifySettings&)>& saved;
  const notify::ChannelOptions& channelOptions;
  HWND dialog = nullptr;
  int shownMinutes = notify::kDefaultUnreachableMinutes;
  bool problem = false;
  std::jthread testThread;
};

// Reads a control's text and converts it to UTF-8 for the settings.
std::string Utf8Field(HWND dialog, int id) { return system::Utf8FromWide(ControlText(dialog, id)); }

// The reverse of Utf8Field: writes UTF-8 settings text into a control.
void SetField(HWND dialog, int id, const std::string& utf8) {
  SetDlgItemTextW(dialog, id, system::WideFromUtf8(utf8).c_str());
}

// Sets `problem` before changing the text, so the colour picked when the label repaints matches
// the new message.
void ShowStatus(NotifyDialog& d, const std::wstring& text, bool problem) {
  d.problem = problem;
  SetDlgItemTextW(d.dialog, ids::kNotifyStatus, text.c_str());
}

// As a spin box keeps it: a number out of range is taken at the nearest end; a text that
// is no number leaves the value shown before.
int FieldMinutes(const NotifyDialog& d) {
  // Parses the whole text as a base-10 integer. For example, "0" clamps to 1 and "-5" also clamps
  // to 1; "12a" or "" fall back to shownMinutes; a run of digits too long for long long gives the
  // largest allowed value.
  const std::string text = Utf8Field(d.dialog, ids::kUnreachableMinutes);
  long long minutes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
  if (error == std::errc::result_out_of_range) return notify::kMostUnreachableMinutes;
  // The fallback is the value ShowSettings last loaded, not the last number the user typed,
  // because shownMinutes is only set there.
  if (error != std::errc() || end != text.data() + text.size()) return d.shownMinutes;
  return static_cast<int>(std::clamp<long long>(minutes, 1, notify::kMostUnreachableMinutes));
}

// Reads every field as currently shown. Both Save and SendTest use it, so a test send uses edits
// that have not been saved yet.
notify::NotifySettings FieldSettings(const NotifyDialog& d) {
  notify::NotifySettings s;
  s.webhookUrl = Utf8Field(d.dialog, ids::kWebhook);
  s.webhookHeader = Utf8Field(d.dialog, ids::kWebhookHeader);
  s.mailServer = Utf8Field(d.dialog, ids::kMailServer);
  s.mailUser = Utf8Field(d.dialog, ids::kMailUser);
  s.mailPassword = Utf8Field(d.dialog, ids::kMailPassword);
  s.mailRecipients = Utf8Field(d.dialog, ids::kMailRecipients);
  s.desktop = IsDlgButtonChecked(d.dialog, ids::kDesktop) == BST_CHECKED;
  s.unreachableMinutes = FieldMinutes(d);
  return s;
}

// The minutes are clamped into 1..kMostUnreachableMinutes before the arrows are set.
// UDS_SETBUDDYINT then makes the arrows write that number into their buddy edit.
void ShowSettings(NotifyDialog& d, const notify::NotifySettings& s) {
  SetField(d.dialog, ids::kWebhook, s.webhookUrl);
  SetField(d.dialog, ids::kWebhookHeader, s.webhookHeader);
  SetField(d.dialog, ids::kMailServer, s.mailServer);
  SetField(d.dialog, ids::kMailUser, s.mailUser);
  SetField(d.dialog, ids::kMailPassword, s.mailPassword);
  SetField(d.dialog, ids::kMailRecipients, s.mailRecipients);
  CheckDlgButton(d.dialog, ids::kDesktop, s.desktop ? BST_CHECKED : BST_UNCHECKED);
  d.shownMinutes = std::clamp(s.unreachableMinutes, 1, notify::kMostUnreachableMinutes);
  SendDlgItemMessageW(d.dialog, ids::kUnreachableArrows, UDM_SETPOS32, 0, d.shownMinutes);
}

// Puts a caption and an edit on one row. The caption sits 2 DLU lower so that its 10-DLU text
// lines up inside the 12-DLU edit.
void AddRow(HWND dialog, int y, const wchar_t* caption, int id, DWORD editStyle, const wchar_t* placeholder) {
  AddControl(dialog, WC_STATICW, caption, SS_LEFT, {7, y + 2, 60, 10}, -1);
  HWND edit = AddControl(dialog, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL | editStyle, {70, y, 193, 12}, id,
                         WS_EX_CLIENTEDGE);
  // Shown where the edit controls draw cue banners (common controls 6).
  if (placeholder != nullptr) SendMessageW(edit, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(placeholder));
}

// Rows are 16 DLU apart, starting at 7. The minutes spin box, the note, the status line and the
// buttons follow below them.
void Build(NotifyDialog& d) {
  HWND dialog = d.dialog;
  AddRow(dialog, 7, L"Webhook", ids::kWebhook, 0, L"https://ntfy.sh/我的主题");
  AddRow(dialog, 23, L"Webhook头", ids::kWebhookHeader, ES_PASSWORD, L"Authorization: Bearer 令牌");
  AddRow(dialog, 39, L"邮件服务器", ids::kMailServer, 0, L"smtps://smtp.example.com");
  AddRow(dialog, 55, L"邮件用户", ids::kMailUser, 0, L"me@example.com");
  AddRow(dialog, 71, L"邮件密码", ids::kMailPassword, ES_PASSWORD, nullptr);
  AddRow(dialog, 87, L"邮件收件人", ids::kMailRecipients, 0, L"多个地址用逗号分开");
  AddControl(dialog, WC_BUTTONW, L"桌面通知", WS_TABSTOP | BS_AUTOCHECKBOX, {70, 103, 120, 12}, ids::kDesktop);

  AddControl(dialog, WC_STATICW, L"失联分钟", SS_LEFT, {7, 121, 60, 10}, -1);
  HWND minutes = AddControl(dialog, WC_EDITW, L"", WS_TABSTOP | ES_NUMBER | ES_RIGHT, {70, 119, 50, 12},
                            ids::kUnreachableMinutes, WS_EX_CLIENTEDGE);
  // Created right after its edit and attached to it with UDM_SETBUDDY. Its range
  // 1..kMostUnreachableMinutes is the same range FieldMinutes clamps to.
  HWND arrows = AddControl(dialog, UPDOWN_CLASSW, L"",
                           UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, {120, 119, 10, 12},
                           ids::kUnreachableArrows);
  SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(minutes), 0);
  SendMessageW(arrows, UDM_SETRANGE32, 1, notify::kMostUnreachableMinutes);
  AddControl(dialog, WC_STATICW, L"分钟", SS_LEFT, {126, 121, 30, 10}, -1);

  // The spin box's hint, on the edit.
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The hint is optional: if the tooltip window cannot be made, the dialog works without it.
  if (tip != nullptr) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId the edit's window handle. TTF_SUBCLASS lets the tooltip watch the
    // edit's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(minutes);
    std::wstring hint = L"平台连续这么久没有回答时发出通知";
    tool.lpszText = hint.data();
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }

  AddControl(dialog, WC_STATICW,
             L"Webhook头和邮件密码保存在系统的密钥环里；没有密钥环时保存在设置文件中（只有您本人可读）。",
             SS_LEFT | SS_EDITCONTROL, {7, 137, 256, 20}, -1);
  // Empty at first. ShowStatus fills it with test progress, test outcomes and refused saves.
  AddControl(dialog, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, {7, 160, 256, 24}, ids::kNotifyStatus);

  AddControl(dialog, WC_BUTTONW, L"发送测试通知", WS_TABSTOP | BS_PUSHBUTTON, {7, 190, 80, 14}, ids::kSendTest);
  AddControl(dialog, WC_BUTTONW, L"保存", WS_TABSTOP | BS_DEFPUSHBUTTON, {157, 190, 50, 14}, IDOK);
  AddControl(dialog, WC_BUTTONW, L"取消", WS_TABSTOP | BS_PUSHBUTTON, {213, 190, 50, 14}, IDCANCEL);
}

// Works like the network dialog's Save: a refusal is shown in red and keeps the dialog open; a
// success calls `saved` and closes it.
void Save(NotifyDialog& d) {
  const notify::NotifySettings s = FieldSettings(d);
  const notify::NotifySaveResult result = notify::SaveNotifySettings(d.file, s, d.secrets);
  if (!result.ok) {
    ShowStatus(d, system::WideFromUtf8(result.error), true);
    return;
  }
  if (d.saved) d.saved(s);
  EndDialog(d.dialog, IDOK);
}

// Disables the button, then starts one thread per click. The lambda captures the dialog handle, a
// snapshot of the fields and a copy of the options by value, so the thread never touches `d`.
void SendTest(NotifyDialog& d) {
  // The button stays off until the previous send has ended, so this join never waits.
  if (d.testThread.joinable()) d.testThread.join();
  EnableWindow(GetDlgItem(d.dialog, ids::kSendTest), FALSE);
  ShowStatus(d, L"正在发送测试通知……", false);
  d.testThread = std::jthread(
      [dialog = d.dialog, settings = FieldSettings(d), options = d.channelOptions](std::stop_token stop) {
        const notify::TestNotificationResult result = notify::SendTestNotification(settings, options, stop);
        // A stop requested while sending means the dialog is closing, so nothing is posted.
        if (stop.stop_requested()) return;
        auto outcome = std::make_unique<TestOutcome>(TestOutcome{result.ok, system::WideFromUtf8(result.message)});
        // Taken over by the dialog; dropped here if the dialog is gone.
        if (PostMessageW(dialog, kTestDoneMessage, 0, reinterpret_cast<LPARAM>(outcome.get()))) outcome.release();
      });
}

// Takes ownership of the posted outcome; the unique_ptr frees it on return. The re-enabled button
// allows the next send.
void TestDone(NotifyDialog& d, std::unique_ptr<TestOutcome> outcome) {
  EnableWindow(GetDlgItem(d.dialog, ids::kSendTest), TRUE);
  ShowStatus(d, outcome->message, !outcome->ok);
}

// Ends a send still under way (the channels stop on request) and frees what it posted.
void EndTest(NotifyDialog& d) {
  // Asks the send to stop, waits for the thread, then drains any outcome it already posted but the
  // dialog has not received, so that none of them leaks.
  d.testThread.request_stop();
  if (d.testThread.joinable()) d.testThread.join();
  MSG pending;
  // The filter takes only kTestDoneMessage sent to this dialog, so other queued messages are left
  // alone.
  while (PeekMessageW(&pending, d.dialog, kTestDoneMessage, kTestDoneMessage, PM_REMOVE))
    delete reinterpret_cast<TestOutcome*>(pending.lParam);
}

// Uses the same DWLP_USER pattern as the network dialog. ShowSettings runs after Build because it
// writes into the controls Build creates.
INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* d = reinterpret_cast<NotifyDialog*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    d->dialog = dialog;
    Build(*d);
    ShowSettings(*d, notify::LoadNotifySettings(d->file, d->secrets));
    return TRUE;
  }
  auto* d = reinterpret_cast<NotifyDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (d == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          Save(*d);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case ids::kSendTest:
          // Only a click starts a send. Other notifications from the button are still reported as
          // handled.
          if (HIWORD(wParam) == BN_CLICKED) SendTest(*d);
          return TRUE;
        default:
          return FALSE;
      }
    case kTestDoneMessage:
      // Wraps lParam at once, so the outcome is freed even if TestDone returns early.
      TestDone(*d, std::unique_ptr<TestOutcome>(reinterpret_cast<TestOutcome*>(lParam)));
      return TRUE;
    case WM_CTLCOLORSTATIC:
      // Only the status line is recoloured, and only while `problem` is set. It gets red text on
      // the button-face brush, matching the dialog background.
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, ids::kNotifyStatus) && d->problem) {
        auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, kProblemColour);
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
      }
      return FALSE;
    // Stops any send before the dialog's handle dies. Returns FALSE so the default destroy
    // handling still runs.
    case WM_DESTROY:
      EndTest(*d);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowNotifySettingsDialog(HWND owner, const std::filesystem::path& settingsFile, settings::PasswordStore& secrets,
                              const std::function<void(const notify::NotifySettings&)>& saved,
                              notify::ChannelOptions channelOptions) {
  // Registers the up-down control and the bar classes, which include the tooltip, before the
  // dialog creates them.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  // `d` keeps a reference to the by-value channelOptions parameter, which lives until
  // RunCodeDialog returns.
  NotifyDialog d{settingsFile, secrets, saved, channelOptions};
  RunCodeDialog(owner, L"通知设置", 270, 211, &Procedure, reinterpret_cast<LPARAM>(&d));
}

}  // namespace velkor::win
