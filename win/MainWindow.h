// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "AboutTexts.h"
#include "LogView.h"
#include "MainWindowForm.h"
#include "SettingsBinding.h"
#include "WindowEngineEvents.h"
#include "WindowThreadQueue.h"

namespace velkor::settings {
class PasswordStore;
}

namespace velkor::engine {
class LiveSettings;
}

namespace velkor::win {

class MessageBoxes;

struct MainWindowConfig {
  std::filesystem::path settingsFile;  // Configuration.dll of the run directory
  std::string platformBaseUrl;         // scheme and host, no path
  AboutLinks about;
};

// The program's one window "Velkor维柯网抢任务系统V3.0": the four pages of the tab control
// with their fixed places, the size-change rules at the window's DPI, the settings
// controls bound to the engine's live settings, the two logs, the menus and the small
// commands. The Start button, the user's edit of the grabbed count, the menu commands
// that open other windows and the close button are handed out through `hooks`; the
// program wires them to the engine, the dialogs and the exit sequence.
class MainWindow {
 public:
  static constexpr wchar_t kTitle[] = L"Velkor维柯网抢任务系统V3.0";
  static constexpr wchar_t kClassName[] = L"VelkorMainWindow";
  // The outer size at 96 DPI, below which the controls would overlap, and its place.
  static constexpr int kDesignWidth = 778;
  static constexpr int kDesignHeight = 564;
  static constexpr int kDesignLeft = 50;
  static constexpr int kDesignTop = 50;
  // The message that hands queued engine events to the window's thread.
  static constexpr UINT kQueueMessage = WM_APP + 1;

  enum MenuCommand : int {
    kMenuHelp = 100,
    kMenuContact,
    kMenuMail,
    kMenuHomePage,
    kMenuAboutProgram,
    kMenuAdaptivePacing,
    kMenuNotifySettings,
    kMenuNetworkSettings,
    kMenuStatistics,
  };

  struct Hooks {
    std::function<void()> startClicked;
    std::function<void(const std::string& gbk)> grabbedCountEdited;  // the user typed over the count
    std::function<void()> closeRequested;                            // none: the window just goes
    std::function<void()> notifySettingsRequested;
    std::function<void()> networkSettingsRequested;
    std::function<void()> statisticsRequested;
    // Sees every message first (the tray icon's); true when it took it, with the result.
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> messageFilter;
  };

  // Creates the window (not yet shown) with its controls and loads the settings file into
  // them; the page "任务配置" is in front.
  MainWindow(HINSTANCE instance, MainWindowConfig config, engine::LiveSettings& live,
             settings::PasswordStore& passwords, MessageBoxes& boxes);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  [[nodiscard]] HWND handle() const { return m_window; }
  [[nodiscard]] const MainWindowForm& form() const { return *m_form; }
  [[nodiscard]] MainWindowForm& form() { return *m_form; }
  [[nodiscard]] LogView& activityLog() { return *m_activityLog; }
  [[nodiscard]] LogView& acceptedList() { return *m_acceptedList; }
  [[nodiscard]] WindowThreadQueue& queue() { return *m_queue; }
  // What the engine's events do on this window (the announcement of a win is the program's).
  [[nodiscard]] EventTargets Targets(std::function<void()> announceWin);

  Hooks hooks;

  // The keyboard before dispatching (Tab chain, mnemonics); true when taken.
  bool PreTranslate(const MSG& message) const;

  // A line of the program's own (not of the work) at the end of the activity log, in the
  // notice colour that no work event uses.
  void AppendNotice(std::wstring_view line);
  void ShowStartButton(const StartButtonLook& look);
  void ShowGrabbedCount(int count);
  // A left click on the tray icon: normal size, visible, in front; a middle click minimises.
  void RestoreFromTray();
  void MinimiseFromTray();

  // A call every `ms` on the window's thread until stopped.
  void StartTimerCall(UINT_PTR id, UINT ms, std::function<void()> call);
  void StopTimerCall(UINT_PTR id);

  // The commands, as their controls and menu items call them.
  void SaveSettingsClicked();
  void ChooseSoundFileClicked();
  void OpenInsideClicked();
  void OpenOutsideClicked();
  void HelpClicked();
  void AboutProgramClicked();
  void AdaptivePacingClicked();

  // The window's DPI: the screen's it opened on, then what WM_DPICHANGED says.
  [[nodiscard]] UINT dpi() const { return m_dpi; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(int command, int notification, HWND control);
  void OnMenuCommand(int command);
  void OnNotify(const NMHDR& header);
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  void LayOut();
  void BuildMenu();
  void LoadIcons(HINSTANCE instance);

  MainWindowConfig m_config;
  engine::LiveSettings& m_live;
  settings::PasswordStore& m_passwords;
  MessageBoxes& m_boxes;
  HWND m_window = nullptr;
  UINT m_dpi = 96;
  std::unique_ptr<MainWindowForm> m_form;
  std::unique_ptr<LogView> m_activityLog;
  std::unique_ptr<LogView> m_acceptedList;
  std::unique_ptr<SettingsBinding> m_binding;
  std::unique_ptr<WindowThreadQueue> m_queue;
  OwnedIcon m_bigIcon;
  OwnedIcon m_smallIcon;
  HMENU m_toolsMenu = nullptr;  // owned by the window's menu bar
  std::map<UINT_PTR, std::function<void()>> m_timerCalls;
  HWND m_lastFocus = nullptr;  // the control that had the keyboard when the window was left
  bool m_showingGrabbedCount = false;
  bool m_passwordInFileLogged = false;
};

}  // namespace velkor::win
