// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <mutex>
#include <ostream>
#include <string>

#include "engine/EngineEvents.h"

namespace velkor::cli {

// The headless runner's front end: the activity log and the accepted-task list printed
// as UTF-8 lines (in ANSI colours when asked), message boxes printed as error lines.
// Tray, balloon and sound have nothing to show on a server.
class TerminalEvents final : public engine::EngineEvents {
 public:
  TerminalEvents(std::ostream& out, std::ostream& err, bool colours);

  // The message box shown last (UTF-8), for the runner's exit report.
  [[nodiscard]] std::string LastMessage() const;
  // True once a line could not be written (a closed pipe): nothing more is printed there.
  [[nodiscard]] bool OutputClosed() const;
  // A line of the runner's own (UTF-8, without its line end) on standard error, never in
  // the middle of an event's line: what the runner says while the work runs.
  void PrintNote(const std::string& utf8Line);

  void AppendLog(const std::string& text, engine::Colour colour) override;
  void AppendAccepted(const std::string& text, engine::Colour colour) override;
  void WorkStateChanged(engine::WorkState state) override;
  void WorkEnded(engine::WorkEnd why) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  void ReportProblem(const std::string& text) override;
  // The activity log's lines already say what the other events tell.

 private:
  void Print(const std::string& gbk, engine::Colour colour, const char* mark);

  mutable std::mutex m_mutex;
  std::string m_lastMessage;
  bool m_outputClosed = false;
  std::ostream& m_out;
  std::ostream& m_err;
  bool m_colours;
};

}  // namespace velkor::cli
