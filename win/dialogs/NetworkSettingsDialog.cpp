// SPDX-License-Identifier: MIT
#include "win/dialogs/NetworkSettingsDialog.h"

#include <commctrl.h>

#include "settings/ProxySettings.h"
#include "settings/RunDirectory.h"
#include "system/WideText.h"
#include "win/dialogs/CodeDialog.h"
#include "win/dialogs/DialogControlIds.h"

namespace velkor::win {
namespace {

namespace ids = dialog_ids;

// Holds what ShowNetworkSettingsDialog and the dialog procedure share. The references point at the
// caller's arguments, which stay alive because ShowNetworkSettingsDialog does not return until the
// modal loop ends. `dialog` stays null until WM_INITDIALOG fills it in.
struct NetworkDialog {
  const std::filesystem::path& file;
  settings::PasswordStore& secrets;
  const std::string& environmentProxy;
  const std::function<void(const settings::ProxySetting&)>& saved;
  HWND dialog = nullptr;
};

// The white space QString::trimmed takes off, so that both windows keep the same address.
bool IsSpace(wchar_t unit) {
  // Tests one UTF-16 unit at a time: the control range from tab 0x09 to carriage return 0x0D, the
  // space, the no-break spaces and the Unicode space separators.
  return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0x85 || unit == 0xA0 || unit == 0x1680 ||
         (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F ||
         unit == 0x205F || unit == 0x3000;
}

// Returns a view into the caller's text without copying it, so the view is only valid while that
// text lives. A text of only white space becomes empty.
std::wstring_view Trimmed(std::wstring_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The explanatory label under the fields. An empty environmentProxy is shown as "不用代理"; otherwise
// the environment's choice is converted from UTF-8 and embedded in the sentence.
std::wstring Note(const std::string& environmentProxy) {
  const std::wstring now = environmentProxy.empty() ? L"不用代理" : system::WideFromUtf8(environmentProxy);
  return L"连接平台、校时和发送通知都经过这个代理；留空时按环境变量 http_proxy、https_proxy、all_proxy 决定（现在：" +
         now +
         L"），no_proxy 列出的主机直接连接。代理密码保存在系统的密钥环里；没有密钥环时保存在设置文件中（只有您本人"
         L"可读）。";
}

// Creates every control first and only then loads the saved setting, because SetWindowTextW needs
// the edit handles that AddControl returns.
void Build(NetworkDialog& d) {
  HWND dialog = d.dialog;
  AddControl(dialog, WC_STATICW, L"代理", SS_LEFT, {7, 9, 50, 10}, -1);
  HWND proxy = AddControl(dialog, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, {60, 7, 203, 12}, ids::kProxy,
                          WS_EX_CLIENTEDGE);
  SendMessageW(proxy, EM_SETCUEBANNER, FALSE,
               reinterpret_cast<LPARAM>(L"http://127.0.0.1:3128 或 socks5h://proxy.example:1080"));
  AddControl(dialog, WC_STATICW, L"代理密码", SS_LEFT, {7, 25, 50, 10}, -1);
  HWND password = AddControl(dialog, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, {60, 23, 203, 12},
                             ids::kProxyPassword, WS_EX_CLIENTEDGE);
  SendMessageW(password, EM_SETCUEBANNER, FALSE,
               reinterpret_cast<LPARAM>(L"代理地址带用户名时（http://用户名@主机:端口）"));
  // SS_NOPREFIX keeps an '&' in an address from being drawn as a mnemonic underline.
  // SS_EDITCONTROL wraps the long note the way a multiline edit would.
  AddControl(dialog, WC_STATICW, Note(d.environmentProxy), SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, {7, 42, 256, 40},
             ids::kNetworkNote);
  // Stays empty until a save is refused; Save writes the error here.
  AddControl(dialog, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, {7, 86, 256, 24}, ids::kNetworkStatus);
  AddControl(dialog, WC_BUTTONW, L"保存", WS_TABSTOP | BS_DEFPUSHBUTTON, {157, 114, 50, 14}, IDOK);
  AddControl(dialog, WC_BUTTONW, L"取消", WS_TABSTOP | BS_PUSHBUTTON, {213, 114, 50, 14}, IDCANCEL);

  // Takes the password store by pointer, while SaveProxySetting below takes it by reference.
  const settings::ProxySetting current = settings::LoadProxySetting(d.file, &d.secrets);
  SetWindowTextW(proxy, system::WideFromUtf8(current.url).c_str());
  SetWindowTextW(password, system::WideFromUtf8(current.password).c_str());
}

void Save(NetworkDialog& d) {
  // The address is trimmed but the password is kept exactly as typed. The temporary wstring from
  // ControlText lives until the end of this full expression, so the view Trimmed returns is still
  // valid when Utf8FromWide reads it.
  const settings::ProxySetting setting{system::Utf8FromWide(Trimmed(ControlText(d.dialog, ids::kProxy))),
                                       system::Utf8FromWide(ControlText(d.dialog, ids::kProxyPassword))};
  const settings::ProxySaveResult result = settings::SaveProxySetting(d.file, setting, d.secrets);
  // On a refusal the dialog stays open, nothing reaches `saved`, and the user can correct the
  // fields.
  if (!result.ok) {
    SetDlgItemTextW(d.dialog, ids::kNetworkStatus, system::WideFromUtf8(result.error).c_str());
    return;
  }
  // `saved` may be empty. When it is set, it gets exactly the setting that was written, before the
  // dialog closes.
  if (d.saved) d.saved(setting);
  EndDialog(d.dialog, IDOK);
}

// WM_INITDIALOG stores the NetworkDialog pointer in DWLP_USER. Any message that arrives before
// that finds null and is left to the default handling.
INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* d = reinterpret_cast<NetworkDialog*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    d->dialog = dialog;
    Build(*d);
    return TRUE;
  }
  auto* d = reinterpret_cast<NetworkDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Only commands are handled; every other message returns FALSE so the system dialog does its
  // usual work.
  if (d == nullptr || message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    // Reached both by the 保存 button and by Enter. Save may leave the dialog open, but the message
    // counts as handled either way.
    case IDOK:
      Save(*d);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// Passes an empty configured proxy, so only the process environment decides. The result is the
// `shown` text of that choice.
std::string EnvironmentProxyFor(const std::string& platformUrl) {
  return settings::ChooseProxy(platformUrl, {}, settings::ProcessEnvironment()).shown;
}

void ShowNetworkSettingsDialog(HWND owner, const std::filesystem::path& settingsFile,
                               settings::PasswordStore& secrets, const std::string& environmentProxy,
                               const std::function<void(const settings::ProxySetting&)>& saved) {
  NetworkDialog d{settingsFile, secrets, environmentProxy, saved};
  // Blocks until EndDialog is called, so `d` on this stack frame outlives every message that uses
  // it.
  RunCodeDialog(owner, L"网络设置", 270, 135, &Procedure, reinterpret_cast<LPARAM>(&d));
}

}  // namespace velkor::win
