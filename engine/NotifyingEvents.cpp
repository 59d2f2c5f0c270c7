// SPDX-License-Identifier: MIT
#include "NotifyingEvents.h"

#include <utility>

#include "text/Encoding.h"

namespace velkor::engine {
namespace {

// Builds the notification's facts from the task's GBK order number, publisher, deposit and publish
// time.
notify::TaskFacts FactsOf(const grabbing::TaskRecord& task) {
  return notify::TaskFactsFromGbk(task.orderNumber, task.publisher, task.deposit, task.publishTime);
}

}  // namespace

// The alarm's callback captures this and posts through m_notifierMutex and m_notifier; those are
// declared before m_alarm, so they are built before it and destroyed after it.
NotifyingEvents::NotifyingEvents(EngineEvents& frontEnd, std::shared_ptr<notify::Notifier> notifier,
                                 std::chrono::milliseconds unreachableAfter)
    : m_frontEnd(frontEnd),
      m_notifier(std::move(notifier)),
      m_alarm(unreachableAfter, [this](const notify::Notification& notification) { Post(notification); }) {}

// Members are destroyed in reverse order, so m_alarm ends before the notifier and the mutex it
// posts through.
NotifyingEvents::~NotifyingEvents() = default;

// The swap leaves the old notifier in the parameter; the threshold change needs no notifier lock.
void NotifyingEvents::Replace(std::shared_ptr<notify::Notifier> notifier, std::chrono::milliseconds unreachableAfter) {
  {
    std::lock_guard lock(m_notifierMutex);
    m_notifier.swap(notifier);
  }
  m_alarm.SetThreshold(unreachableAfter);
  // The previous notifier, if nobody else holds it, ends here, outside the lock.
  notifier.reset();
}

// The notifier is copied under the lock and drained outside it, so Replace and Post on other
// threads are not blocked for up to bound. With no notifier nothing is queued, so the answer is
// true.
bool NotifyingEvents::Drain(std::chrono::milliseconds bound) {
  std::shared_ptr<notify::Notifier> notifier;
  {
    std::lock_guard lock(m_notifierMutex);
    notifier = m_notifier;
  }
  return notifier == nullptr || notifier->Drain(bound);
}

void NotifyingEvents::Post(const notify::Notification& notification) {
  // Post under the lock, so that the engine's thread never holds the last reference and
  // never waits for a notifier to end.
  std::lock_guard lock(m_notifierMutex);
  if (m_notifier) m_notifier->Post(notification);
}

void NotifyingEvents::AppendLog(const std::string& text, Colour colour) { m_frontEnd.AppendLog(text, colour); }

// The refusal is kept for WorkEnded, which puts the platform's words into the PlatformRefused
// notification.
void NotifyingEvents::PlatformRefusedUser(const std::string& refusal) {
  {
    std::lock_guard lock(m_refusalMutex);
    m_refusal = refusal;
  }
  m_frontEnd.PlatformRefusedUser(refusal);
}

void NotifyingEvents::AppendAccepted(const std::string& text, Colour colour) {
  m_frontEnd.AppendAccepted(text, colour);
}

void NotifyingEvents::WorkStateChanged(WorkState state) {
  // A new login clears a refusal kept from an earlier run, so a later PlatformRefused end never
  // posts stale words.
  if (state == WorkState::LoggingIn) {
    std::lock_guard lock(m_refusalMutex);
    m_refusal.clear();
  }
  m_frontEnd.WorkStateChanged(state);
}

void NotifyingEvents::WorkEnded(WorkEnd why) {
  m_alarm.Forget();
  // Only target reached, platform refused and relogin refused are posted; every other end reaches
  // the front end alone.
  switch (why) {
    case WorkEnd::TargetReached:
      Post(notify::MakeTargetReached());
      break;
    case WorkEnd::PlatformRefused: {
      std::string refusal;
      {
        std::lock_guard lock(m_refusalMutex);
        // exchange empties m_refusal as it is read, so the same words are posted only once.
        refusal = std::exchange(m_refusal, {});
      }
      // The stored refusal is GBK; the notification takes UTF-8.
      Post(notify::MakeRefusedByPlatform(text::GbkToUtf8(refusal)));
      break;
    }
    case WorkEnd::ReloginRefused:
      Post(notify::MakeReloginRefused());
      break;
    case WorkEnd::StoppedByUser:
    case WorkEnd::LoginRefused:
    case WorkEnd::LoginNotReady:
    case WorkEnd::SettingsRefused:
    case WorkEnd::Failed:
      break;
  }
  m_frontEnd.WorkEnded(why);
}

void NotifyingEvents::GrabbedCountChanged(int count) { m_frontEnd.GrabbedCountChanged(count); }

void NotifyingEvents::ShowMessage(const std::string& title, const std::string& text) {
  m_frontEnd.ShowMessage(title, text);
}

void NotifyingEvents::TaskWon(const grabbing::TaskRecord& task, std::chrono::milliseconds reaction) {
  // Posted first: the window's own announcement waits for its main thread.
  Post(notify::MakeWon(FactsOf(task), reaction));
  m_frontEnd.TaskWon(task, reaction);
}

void NotifyingEvents::ReportProblem(const std::string& text) { m_frontEnd.ReportProblem(text); }

// As with a win, the notification is posted before the front end hears of it.
void NotifyingEvents::AcceptOutcomeUnknown(const grabbing::TaskRecord& task) {
  Post(notify::MakeOutcomeUnknown(FactsOf(task)));
  m_frontEnd.AcceptOutcomeUnknown(task);
}

void NotifyingEvents::PlatformUnreachable(const std::string& reason) {
  // The alarm, not this method, decides whether an unreachable notification goes out, using the
  // threshold set in the constructor or Replace.
  m_alarm.Unreachable();
  m_frontEnd.PlatformUnreachable(reason);
}

void NotifyingEvents::PlatformReachable(std::chrono::milliseconds downFor) {
  m_alarm.Reachable();
  m_frontEnd.PlatformReachable(downFor);
}

}  // namespace velkor::engine
