// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "engine/EngineEvents.h"
#include "engine/UnreachableAlarm.h"
#include "notify/Notifier.h"

namespace velkor::engine {

// The front end's events with notifications on top: every event goes on to the front
// end unchanged, and the ones the user wants to hear of away from the screen are posted
// to the notifier as well: a won task, an automatic stop (target reached, refused by the
// platform, the login made again refused), an accept without answer, and the platform
// unreachable for longer than the set time and reachable again after that.
//
// Posting never holds up the engine (Notifier::Post returns at once). The notifier can be
// replaced from any thread at any time (the user saved other channels).
class NotifyingEvents final : public EngineEvents {
 public:
  explicit NotifyingEvents(EngineEvents& frontEnd, std::shared_ptr<notify::Notifier> notifier = nullptr,
                           std::chrono::milliseconds unreachableAfter = kDefaultUnreachableAfter);
  ~NotifyingEvents() override;
  NotifyingEvents(const NotifyingEvents&) = delete;
  NotifyingEvents& operator=(const NotifyingEvents&) = delete;

  static constexpr std::chrono::milliseconds kDefaultUnreachableAfter{std::chrono::minutes(5)};

  // Notifications from now on go to notifier (none: nowhere); the previous notifier is
  // released on the calling thread, dropping what it still had queued.
  void Replace(std::shared_ptr<notify::Notifier> notifier, std::chrono::milliseconds unreachableAfter);

  // Waits, at most bound, until the notifier has sent or given up what was posted so far
  // (a headless run about to end). True when nothing is left.
  bool Drain(std::chrono::milliseconds bound);

  void AppendLog(const std::string& text, Colour colour) override;
  void AppendAccepted(const std::string& text, Colour colour) override;
  void WorkStateChanged(WorkState state) override;
  void WorkEnded(WorkEnd why) override;
  void GrabbedCountChanged(int count) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  void TaskWon(const grabbing::TaskRecord& task, std::chrono::milliseconds reaction) override;
  void PlatformRefusedUser(const std::string& refusal) override;
  void ReportProblem(const std::string& text) override;
  void AcceptOutcomeUnknown(const grabbing::TaskRecord& task) override;
  void PlatformUnreachable(const std::string& reason) override;
  void PlatformReachable(std::chrono::milliseconds downFor) override;

 private:
  void Post(const notify::Notification& notification);

  EngineEvents& m_frontEnd;

  std::mutex m_notifierMutex;  // held only for a Post or a swap, never while a notifier ends
  std::shared_ptr<notify::Notifier> m_notifier;

  std::mutex m_refusalMutex;
  std::string m_refusal;  // the platform's words when it refused the user in this run (GBK)

  UnreachableAlarm m_alarm;  // last: its thread posts through the members above
};

}  // namespace velkor::engine
