// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>
#include <ostream>
#include <string>

#include "platform/Window.h"
#include "settings/Settings.h"

namespace velkor::cli {

// The headless runner's window: settings from the loaded file, the activity log and the
// accepted-task list printed as UTF-8 lines (in ANSI colours when asked), message boxes
// printed as error lines. Tray, balloon and sound have nothing to show on a server.
class TerminalWindow final : public Window {
 public:
  TerminalWindow(settings::Settings settings, std::ostream& out, std::ostream& err, bool colours);

  // The message boxes shown so far (UTF-8), for the runner's exit report.
  [[nodiscard]] std::string LastMessage() const;

  std::string ReadText(std::string settings::Settings::*field) override;
  bool ReadFlag(bool settings::Settings::*field) override;
  int ReadShopArea() override;
  bool ReadZone(int item) override;
  std::string GrabbedCountText() override;
  void SetGrabbedCountText(const std::string& text) override;
  void AppendLog(const std::string& text, Colour colour) override;
  void AppendAccepted(const std::string& text, Colour colour) override;
  void SetStartButton(const std::string& caption, bool enabled) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  void FlashTray(int flashes) override;
  void ShowBalloon(const std::string& title, const std::string& text, int iconKind, int displayMs,
                   bool autoHide) override;
  void PlaySound(const std::string& path) override;

 private:
  void Print(const std::string& gbk, Colour colour, const char* mark);

  mutable std::mutex m_mutex;
  settings::Settings m_settings;
  std::string m_grabbedCount;
  std::string m_lastMessage;
  std::ostream& m_out;
  std::ostream& m_err;
  bool m_colours;
};

}  // namespace velkor::cli
