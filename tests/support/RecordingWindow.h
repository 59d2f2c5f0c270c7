// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "settings/Settings.h"

namespace velkor::testing {

// A Window for engine tests: serves settings from a Settings value that the test may
// change at any time, keeps the grabbed count's text, and records every call that shows
// something, in order. Message boxes are answered at once. Safe to use from the work
// thread and the test's thread together.
class RecordingWindow : public Window {
 public:
  enum class Kind { Log, Accepted, StartButton, Message, Flash, Balloon, Sound, GrabbedCount };

  struct Call {
    Kind kind;
    std::string text;   // log text, caption, message text, balloon text, sound path, count text
    std::string title;  // message and balloon title
    Colour colour = Colour::Black;
    bool enabled = false;   // start button
    int number = 0;         // flashes; balloon icon kind
    int displayMs = 0;      // balloon
    bool autoHide = false;  // balloon
  };

  explicit RecordingWindow(settings::Settings settings = {});

  // Changes the settings the engine reads from now on.
  void Edit(const std::function<void(settings::Settings&)>& change);
  [[nodiscard]] settings::Settings CurrentSettings() const;

  [[nodiscard]] std::vector<Call> Calls() const;
  [[nodiscard]] std::vector<Call> CallsOf(Kind kind) const;
  // The activity log's texts, GBK, in order.
  [[nodiscard]] std::vector<std::string> LogTexts() const;
  [[nodiscard]] std::string Caption() const;
  [[nodiscard]] bool ButtonEnabled() const;

  // Waits until the predicate holds over the calls so far, or the time-out passes.
  bool WaitFor(const std::function<bool(const std::vector<Call>&)>& predicate, std::chrono::milliseconds timeout);

  // The live reads the engine made of one Settings text field (counts reads).
  [[nodiscard]] int TextReads() const;

  // Window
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
  void Record(Call call);

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  settings::Settings m_settings;
  std::string m_grabbedCount;
  std::string m_caption;
  bool m_enabled = true;
  int m_textReads = 0;
  std::vector<Call> m_calls;
};

}  // namespace velkor::testing
