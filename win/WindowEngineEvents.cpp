// SPDX-License-Identifier: MIT
#include "WindowEngineEvents.h"

#include <utility>

#include "LogView.h"
#include "WideText.h"

namespace velkor::win {

StartButtonLook StartButtonLookOf(engine::WorkState state) {
  switch (state) {
    case engine::WorkState::Idle:
      // "&W" makes Alt+W the button's access key whenever the button can be clicked.
      return {L"开始工作(&W)", true};
    case engine::WorkState::LoggingIn:  // a login that cannot succeed must be stoppable
    case engine::WorkState::Working:
      return {L"停止工作(&W)", true};
    case engine::WorkState::Stopping:
      return {L"正在停止...", false};
  }
  // This is reached only for a value outside the enumerators, which gets the idle look.
  return {L"开始工作(&W)", true};
}

WindowEngineEvents::WindowEngineEvents(WindowThreadQueue& queue, EventTargets targets)
    : m_queue(queue), m_targets(std::move(targets)) {}

void WindowEngineEvents::AppendLog(const std::string& text, engine::Colour colour) {
  // The log pointer and the already-converted line are captured by value, so the queued call does
  // not use the engine's string after AppendLog returns.
  m_queue.Post([log = m_targets.activityLog, line = WideFromGbk(text), colour] { log->Append(line, colour); });
}

void WindowEngineEvents::AppendAccepted(const std::string& text, engine::Colour colour) {
  m_queue.Post([log = m_targets.acceptedList, line = WideFromGbk(text), colour] { log->Append(line, colour); });
}

void WindowEngineEvents::WorkStateChanged(engine::WorkState state) {
  // The look is worked out now, on the sending thread. The lambda captures this, so this object
  // must outlive its queued calls.
  auto show = [this, look = StartButtonLookOf(state)] { m_targets.showStartButton(look); };
  // Idle is the work's last word: once it is shown, so is everything the work sent.
  if (state == engine::WorkState::Idle) {
    // The queue runs calls in order, so when this call has run, every earlier post has run as
    // well.
    m_queue.PostAndWait(std::move(show));
  } else {
    m_queue.Post(std::move(show));
  }
}

void WindowEngineEvents::GrabbedCountChanged(int count) {
  m_queue.Post([this, count] { m_targets.showGrabbedCount(count); });
}

void WindowEngineEvents::ShowMessage(const std::string& title, const std::string& text) {
  // The work thread resumes only after the user has closed the box.
  m_queue.PostAndWait(
      [this, title = WideFromGbk(title), text = WideFromGbk(text)] { m_targets.showMessage(title, text); });
}

void WindowEngineEvents::TaskWon(const grabbing::TaskRecord&, std::chrono::milliseconds) {
  // The task and the reaction time are not used here; the window only announces the win.
  m_queue.Post([this] { m_targets.announceWin(); });
}

// Problems go to the activity log in red, through the same ordered queue as other log lines.
void WindowEngineEvents::ReportProblem(const std::string& text) { AppendLog(text, engine::Colour::Red); }

}  // namespace velkor::win
