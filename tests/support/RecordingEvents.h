// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/EngineEvents.h"

namespace velkor::testing {

// The engine's events as a test sees them: every event recorded in order, with a wait
// for a condition over them. Message boxes are answered at once. Safe to use from the
// work thread and the test's thread together.
class RecordingEvents : public engine::EngineEvents {
 public:
  enum class Kind { Log, Accepted, State, Ended, GrabbedCount, Message, Won, Refused, Problem, Unknown, Unreachable, Reachable };

  struct Call {
    Kind kind;
    std::string text;   // log text, message text, won or unknown task's publisher, the unreachable reason
    std::string title;  // message title
    engine::Colour colour = engine::Colour::Black;
    engine::WorkState state = engine::WorkState::Idle;
    engine::WorkEnd end = engine::WorkEnd::StoppedByUser;
    int count = 0;  // grabbed count
    grabbing::TaskRecord task;
    std::chrono::milliseconds downFor{0};   // how long the platform was unreachable
    std::chrono::milliseconds reaction{0};  // a won task: page arrival to the accept's answer
  };

  [[nodiscard]] std::vector<Call> Calls() const;
  [[nodiscard]] std::vector<Call> CallsOf(Kind kind) const;
  // The activity log's texts, GBK, in order.
  [[nodiscard]] std::vector<std::string> LogTexts() const;
  // The states sent so far, in order, and the latest (Idle before any).
  [[nodiscard]] std::vector<engine::WorkState> States() const;
  [[nodiscard]] engine::WorkState State() const;

  // Waits until the predicate holds over the calls so far, or the time-out passes.
  bool WaitFor(const std::function<bool(const std::vector<Call>&)>& predicate, std::chrono::milliseconds timeout);

  void AppendLog(const std::string& text, engine::Colour colour) override;
  void AppendAccepted(const std::string& text, engine::Colour colour) override;
  void WorkStateChanged(engine::WorkState state) override;
  void WorkEnded(engine::WorkEnd why) override;
  void GrabbedCountChanged(int count) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  void TaskWon(const grabbing::TaskRecord& task, std::chrono::milliseconds reaction) override;
  void PlatformRefusedUser(const std::string& refusal) override;
  void ReportProblem(const std::string& text) override;
  void AcceptOutcomeUnknown(const grabbing::TaskRecord& task) override;
  void PlatformUnreachable(const std::string& reason) override;
  void PlatformReachable(std::chrono::milliseconds downFor) override;

 private:
  void Record(Call call);

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Call> m_calls;
};

}  // namespace velkor::testing
