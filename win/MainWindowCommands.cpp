// SPDX-License-Identifier: MIT
// The small commands of the main window: save, the sound file, the login page inside and
// outside, help, the maker's links and the menu 工具.
#include <windows.h>

#include <shellapi.h>

#include <filesystem>

#include "MainWindow.h"
#include "MessageBoxes.h"
#include "WebPage.h"
#include "WideText.h"
#include "grabbing/PacingMemory.h"
#include "settings/SettingsFile.h"
#include "settings/StorableValue.h"

namespace velkor::win {

namespace {

// The maker's links were checked when the build's values were read (AboutLinks::FromBuild).
void OpenAboutLink(const std::wstring& link) {
  if (!link.empty()) ShellExecuteW(nullptr, L"open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

void MainWindow::OnMenuCommand(int command) {
  switch (command) {
    case kMenuHelp:
      HelpClicked();
      break;
    case kMenuContact:
      OpenAboutLink(m_config.about.contact);
      break;
    case kMenuMail:
      OpenAboutLink(m_config.about.mail);
      break;
    case kMenuHomePage:
      OpenAboutLink(m_config.about.homePage);
      break;
    case kMenuAboutProgram:
      AboutProgramClicked();
      break;
    case kMenuAdaptivePacing:
      AdaptivePacingClicked();
      break;
    case kMenuNotifySettings:
      if (hooks.notifySettingsRequested) hooks.notifySettingsRequested();
      break;
    case kMenuNetworkSettings:
      if (hooks.networkSettingsRequested) hooks.networkSettingsRequested();
      break;
    case kMenuStatistics:
      if (hooks.statisticsRequested) hooks.statisticsRequested();
      break;
    default:
      break;
  }
}

void MainWindow::SaveSettingsClicked() {
  const settings::Settings values = m_binding->FromControls();
  // Once the required fields are there, a value the file would give back changed (a
  // character GBK lacks is already "?" in the GBK record) is refused before anything is
  // written; the required fields keep their own boxes, first.
  if (!values.userName.empty() && !values.password.empty() && !values.takerAccount.empty()) {
    if (const std::vector<std::string> refusals = m_binding->TypedRefusals(); !refusals.empty()) {
      m_boxes.Show(nullptr, L"信息：", WideFromUtf8(settings::RefusalBoxText(refusals)));
      return;
    }
  }
  const settings::SaveResult result = settings::SaveSettings(m_config.settingsFile, values, m_passwords);
  if (result.passwordInFile && !m_passwordInFileLogged) {
    m_passwordInFileLogged = true;
    AppendNotice(L"没有可用的系统密钥环，密码保存在配置文件Configuration.dll中（只有本用户可读）。\r\n");
  }
  for (const settings::MessageBoxText& box : result.messages) {
    m_boxes.Show(nullptr, WideFromGbk(box.title), WideFromGbk(box.text));
  }
}

void MainWindow::ChooseSoundFileClicked() {
  // The process's current folder, as the design has it (the run folder unless changed).
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error) / L"WAV";
  // One filter: its description, its pattern, and the empty entry that ends the list.
  static constexpr wchar_t kFilter[] = L"文本文件（*.WAV）\0*.WAV\0";
  const std::wstring chosen =
      m_boxes.ChooseOpenFile(m_window, folder.wstring(), std::wstring(kFilter, std::size(kFilter)));
  if (!chosen.empty()) m_form->SetText(ControlId::SoundPath, chosen);
}

void MainWindow::OpenInsideClicked() {
  ShowWindow(m_window, SW_MAXIMIZE);
  // No browser is embedded: the page opens in the default browser, as the note on the page says.
  OpenInDefaultBrowser(LoginPageUrl(m_config.platformBaseUrl));
}

void MainWindow::OpenOutsideClicked() { OpenInDefaultBrowser(LoginPageUrl(m_config.platformBaseUrl)); }

void MainWindow::HelpClicked() { m_boxes.Show(nullptr, L"信息：", HelpText()); }

void MainWindow::AboutProgramClicked() {
  m_boxes.Show(m_window, L"关于本程序", AboutProgramText(), MessageBoxes::Icon::Information);
}

void MainWindow::AdaptivePacingClicked() {
  const bool on = !m_binding->adaptivePacing();
  m_binding->SetAdaptivePacing(on);
  CheckMenuItem(m_toolsMenu, kMenuAdaptivePacing, on ? MF_CHECKED : MF_UNCHECKED);
  if (!on) return;
  // Turned on by the user: a notice says where the pacing will start, from what the run
  // directory remembers of this platform's pace.
  const grabbing::PacingMemory memory(m_config.settingsFile.parent_path(), m_config.platformBaseUrl);
  AppendNotice(WideFromUtf8(grabbing::PacingMemoryNotice(memory.Recall())) + L"\r\n");
}

}  // namespace velkor::win
