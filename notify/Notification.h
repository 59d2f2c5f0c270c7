// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// What the user is told about, away from the window. Every text is UTF-8; the engine's
// GBK texts are converted before they get here (TaskFactsFromGbk).
namespace velkor::notify {

enum class NotificationKind {
  Won,                // a task is now the user's
  TargetReached,      // automatic stop: the target number of tasks is reached
  RefusedByPlatform,  // automatic stop: the platform refused the user
  ReloginRefused,     // automatic stop: the platform refused the login again
  Unreachable,        // the platform has not answered for longer than the set time
  Reachable,          // the platform answers again after such a time
  OutcomeUnknown,     // an accept request got no answer: the task may or may not be the user's
  Test,               // the settings' test message
};

// The name of the kind in a webhook's "event" field.
[[nodiscard]] std::string_view EventName(NotificationKind kind);
// A short Chinese title: the mail's subject and the desktop notification's summary follow it.
[[nodiscard]] std::string_view Title(NotificationKind kind);

// The task a notification is about, as the list page shows it.
struct TaskFacts {
  std::string orderNumber;
  std::string publisher;
  std::string deposit;
  std::string publishTime;
};

// The facts from the engine's GBK texts.
[[nodiscard]] TaskFacts TaskFactsFromGbk(std::string_view orderNumber, std::string_view publisher,
                                         std::string_view deposit, std::string_view publishTime);

struct Notification {
  NotificationKind kind = NotificationKind::Test;
  std::optional<TaskFacts> task;        // Won and OutcomeUnknown
  std::optional<long long> reactionMs;  // Won: first sight of the task to the accept's answer
  std::string text;                     // a ready Chinese sentence
};

// The notifications, each with its sentence.
[[nodiscard]] Notification MakeWon(TaskFacts task, std::chrono::milliseconds reaction);
[[nodiscard]] Notification MakeTargetReached();
// platformMessage: the platform's own words, when it gave some (UTF-8).
[[nodiscard]] Notification MakeRefusedByPlatform(std::string_view platformMessage);
[[nodiscard]] Notification MakeReloginRefused();
[[nodiscard]] Notification MakeUnreachable(std::chrono::minutes silentFor);
[[nodiscard]] Notification MakeReachable();
[[nodiscard]] Notification MakeOutcomeUnknown(TaskFacts task);
[[nodiscard]] Notification MakeTest();

}  // namespace velkor::notify
