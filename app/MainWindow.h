// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>
#include <filesystem>
#include <memory>

#include "AboutLinks.h"
#include "AboutProgram.h"
#include "MainWindowForm.h"

namespace velkor::settings {
class PasswordStore;
}

namespace velkor::engine {
class LiveSettings;
}

namespace velkor::app {

class Dialogs;
class SettingsBinding;

struct MainWindowConfig {
  std::filesystem::path settingsFile;  // Configuration.dll of the run directory
  QString platformBaseUrl;             // scheme and host, no path
  AboutLinks about;
  AboutProgram program = AboutProgram::FromBuild();
};

// The program's one window "Velkor维柯网抢任务系统V3.0": the four pages of the tab
// control with their fixed places, the size-change rules, the settings controls bound
// to the engine's live settings, and the small commands (save, sound file, clearing the
// logs, help, the login page inside and outside, the maker's links). The Start button,
// the user's edit of the grabbed count and the window's end are handed out as signals;
// the program wires them to the engine and to the exit sequence.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(MainWindowConfig config, engine::LiveSettings& live, Dialogs& dialogs, settings::PasswordStore& passwords,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  [[nodiscard]] const MainWindowForm& form() const { return m_form; }

  // The platform's login page, shown by the two web commands.
  [[nodiscard]] QUrl LoginPageUrl() const;

  // The help text of "使用帮助".
  [[nodiscard]] static QString HelpText();

  // The design size, below which the controls would overlap.
  static constexpr int kDesignWidth = 778;
  static constexpr int kDesignHeight = 564;

  // A line of the program's own (not of the work) at the end of the activity log, in the
  // notice colour that no work event uses.
  void AppendNotice(const QString& line);

  // A left click on the tray icon: normal size, visible, in front.
  void RestoreFromTray();
  // A middle click on the tray icon.
  void MinimiseFromTray();

  // The commands, as their controls and menu items call them.
  void SaveSettingsClicked();
  void ChooseSoundFileClicked();
  void OpenInsideClicked();
  void OpenOutsideClicked();
  void HelpClicked();
  void AboutProgramClicked();

 signals:
  // 按钮_开始 was clicked.
  void startClicked();
  // The user typed over 编辑框_已抢任务数 (the engine's own count changes are not edits).
  void grabbedCountEdited(const QString& text);
  // The window's close button: the program's exit sequence takes over.
  void exitRequested();
  // The menu commands "通知设置..." and "运行统计"; the program opens what they name.
  void notifySettingsRequested();
  void statisticsRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ConnectCommands();
  void LoadSettingsIntoControls();

  MainWindowConfig m_config;
  Dialogs& m_dialogs;
  settings::PasswordStore& m_passwords;
  MainWindowForm m_form;
  std::unique_ptr<SettingsBinding> m_binding;
  bool m_passwordInFileLogged = false;
};

}  // namespace velkor::app
