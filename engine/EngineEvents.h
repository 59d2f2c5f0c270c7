// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "grabbing/TaskRecord.h"

namespace velkor::engine {

// The palette of the two logs, as Windows colour values (0x00BBGGRR): red for work
// started, a won task and an automatic stop; violet for a takeable task found; black
// for a blacklisted publisher; purple for a publisher at its daily limit; blue for a
// task lost to a faster taker; dark grey for the program's own notices.
enum class Colour : std::uint32_t {
  Red = 0x0000FF,
  Purple = 0x800080,
  Blue = 0xFF0000,
  Violet = 0xFF0090,
  Black = 0x000000,
  Notice = 0x606060,  // dark grey: the program's own notices, never a work event
};

// Where the work stands; each front end draws its Start/Stop control from it.
enum class WorkState {
  Idle,       // nothing runs; a click starts
  LoggingIn,  // a click started the login; the control waits
  Working,    // logged in and scanning; a click stops
  Stopping,   // a stop was asked for; the work ends at its next check
};

// Why the latest work ended.
enum class WorkEnd {
  StoppedByUser,    // the Stop click, the closing window, Ctrl-C
  TargetReached,    // the grabbed count reached `Settings::targetCount`
  LoginRefused,     // the platform refused the user name or the password
  LoginNotReady,    // the login did not reach the logged-in page with the user's level
  PlatformRefused,  // the platform refused the user on an accept ("您的等级积分小于")
  ReloginRefused,   // the login after an empty accept answer was refused
  SettingsRefused,  // the settings do not allow the work (a fixed delay of more than an hour)
  Failed,           // an unexpected error ended the work thread
};

// Everything the engine tells its front end; the engine never asks it for anything.
// The desktop front end delivers each event on its main thread, in order; the headless
// runner prints them; tests record them. Texts are GBK bytes. A front end overrides what it
// shows; every event does nothing unless overridden.
class EngineEvents {
 public:
  virtual ~EngineEvents() = default;

  // The activity log and the accepted-task list: whole lines
  // with their own CR LF, one colour each.
  virtual void AppendLog(const std::string& /*text*/, Colour /*colour*/) {}
  virtual void AppendAccepted(const std::string& /*text*/, Colour /*colour*/) {}

  virtual void WorkStateChanged(WorkState /*state*/) {}
  // Sent just before the state returns to Idle.
  virtual void WorkEnded(WorkEnd /*why*/) {}

  // The grabbed count after a won task, for a front end to show.
  virtual void GrabbedCountChanged(int /*count*/) {}

  // A message box with an OK button and no icon; the engine waits until it is closed.
  virtual void ShowMessage(const std::string& /*title*/, const std::string& /*text*/) {}

  // A task is now the user's: the front end announces it (tray flash, balloon, sound).
  // reaction: from the arrival of the list page that showed the task to the accept's answer.
  virtual void TaskWon(const grabbing::TaskRecord& /*task*/, std::chrono::milliseconds /*reaction*/) {}

  // The platform refused the user on an accept ("您的等级积分小于"), in its own words (the
  // text of its alert); the work stops after it.
  virtual void PlatformRefusedUser(const std::string& /*refusal*/) {}

  // A problem of the program's own that the user must know of (today's history file
  // unreadable or not saved): a red line in the activity log of the window, a line on
  // standard error of the headless runner. One line with its CR LF.
  virtual void ReportProblem(const std::string& /*text*/) {}

  // An accept brought no answer (the connection failed or closed, the time-out or the
  // stop cut it, a 307/308, an empty page): the task may be the user's, and only the
  // platform can tell. The logs already say so; this is for a notification.
  virtual void AcceptOutcomeUnknown(const grabbing::TaskRecord& /*task*/) {}

  // The platform stopped answering: a request got no answer or a server error. Sent once
  // per spell, with the reason (GBK, e.g. "连接被拒绝").
  virtual void PlatformUnreachable(const std::string& /*reason*/) {}
  // The platform answers again after being unreachable for `downFor`.
  virtual void PlatformReachable(std::chrono::milliseconds /*downFor*/) {}
};

}  // namespace velkor::engine
