// SPDX-License-Identifier: MIT
#include "WorkControl.h"

#include <exception>

#include "platform/Login.h"
#include "platform/SyncClock.h"
#include "settings/Settings.h"
#include "text/Encoding.h"
#include "text/IntegerValue.h"

namespace velkor::engine {

WorkControl::WorkControl(WorkContext& context, platform::ClockSetter& clock, platform::PlatformClock& platformClock,
                         HistoryKeeper& history, ScanBody scan)
    : m_context(context),
      m_clock(clock),
      m_platformClock(platformClock),
      m_history(history),
      m_scan(std::move(scan)) {}

WorkControl::~WorkControl() {
  RequestStop();
  JoinWork();
}

void WorkControl::OnStartClicked() {
  // Every click, Stop as well as Start, begins with an empty cookie store.
  m_context.platform.ResetCookieSession();
  m_context.platform.DeleteStoredCookies();

  std::lock_guard lock(m_mutex);
  switch (m_state) {
    case State::Finishing:
      // The work thread is sending its last events right now; the work has ended.
      return;
    case State::LoggingIn:
    case State::Working:
    case State::Stopping:
      m_context.StopBecause(WorkEnd::StoppedByUser);
      m_state = State::Stopping;
      m_context.events.WorkStateChanged(WorkState::Stopping);
      return;
    case State::Idle:
      break;
  }
  m_state = State::LoggingIn;
  m_context.events.WorkStateChanged(WorkState::LoggingIn);
  // Cleared before the login, so that a stop (the closing window) ends even a login
  // that cannot succeed.
  m_context.stop.Clear();
  m_context.end.store(WorkEnd::StoppedByUser);
  if (m_thread.joinable()) m_thread.join();  // idle: the previous thread has done its last act
  m_running.store(true);
  m_thread = std::thread([this] { Work(); });
}

void WorkControl::RequestStop() { m_context.StopBecause(WorkEnd::StoppedByUser); }

void WorkControl::JoinWork() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void WorkControl::Work() {
  // Nothing may escape the thread: whatever happens, the state must return to Idle, since
  // the window's exit waits for it. What ended the work is said in the log first.
  try {
    LogInAndScan();
    return;
  } catch (const std::exception& error) {
    m_context.events.AppendLog(text::Utf8ToGbk("工作意外中止：") + error.what() + "\r\n", Colour::Red);
  } catch (...) {
    m_context.events.AppendLog(text::Utf8ToGbk("工作意外中止：未知错误\r\n"), Colour::Red);
  }
  FinishWork(WorkEnd::Failed, nullptr);
}

void WorkControl::LogInAndScan() {
  const std::stop_token stop = m_context.stop.Token();
  m_context.platform.Reset();
  const LiveSettings& settings = m_context.settings;
  if (settings.Flag(&settings::Settings::delayEnabled) &&
      text::IntegerValue(settings.Text(&settings::Settings::delaySeconds)) > kMaxDelaySeconds) {
    FinishWork(WorkEnd::SettingsRefused, "延迟不能超过3600秒（1小时），请改小后再开始工作。");
    return;
  }
  if (!LogIn(stop) || FinishedByStop()) return;
  SetTheClock(stop);
  if (FinishedByStop()) return;
  // The day's history is the platform's: known only now that its clock has been read.
  m_history.FollowTheDay();
  static const std::string ready = text::Utf8ToGbk("准备就绪，开始扫描。。。。\r\n");
  m_context.events.AppendLog(ready, Colour::Red);
  EnterWorking();

  m_scan();
  // The scan returns when the target is reached at the start of a pass, or on a stop.
  FinishWork(m_context.Stopped() ? m_context.end.load() : WorkEnd::TargetReached, nullptr);
}

bool WorkControl::LogIn(const std::stop_token& stop) {
  switch (platform::LogIn(m_context.platform, m_context.Account(), stop)) {
    case platform::LoginOutcome::WrongUserName:
      FinishWork(WorkEnd::LoginRefused, "你的用户名错误！");
      return false;
    case platform::LoginOutcome::WrongPassword:
      FinishWork(WorkEnd::LoginRefused, "您的密码错误");
      return false;
    case platform::LoginOutcome::NotReady:
      FinishWork(WorkEnd::LoginNotReady, nullptr);
      return false;
    case platform::LoginOutcome::Stopped:
      FinishWork(m_context.end.load(), nullptr);
      return false;
    case platform::LoginOutcome::LoggedIn:
      break;
  }
  return true;
}

bool WorkControl::FinishedByStop() {
  if (!m_context.Stopped()) return false;
  FinishWork(m_context.end.load(), nullptr);
  return true;
}

void WorkControl::EnterWorking() {
  bool working = false;
  {
    std::lock_guard lock(m_mutex);
    if (m_state == State::LoggingIn) {
      m_state = State::Working;
      working = true;
    }
  }
  if (!working) return;
  m_context.events.WorkStateChanged(WorkState::Working);
  bool stopping = false;
  {
    std::lock_guard lock(m_mutex);
    stopping = m_state == State::Stopping;
  }
  // A Stop click slipped in between: its state must stand.
  if (stopping) m_context.events.WorkStateChanged(WorkState::Stopping);
}

void WorkControl::SetTheClock(const std::stop_token& stop) {
  const platform::ClockPageFetch page = platform::FetchClockPage(m_context.platform, stop);
  if (page.stopped) return;
  if (!page.page) {
    m_context.events.AppendLog(platform::ClockPageMissingLogLine(page.reason), Colour::Notice);
    return;
  }
  const platform::ClockSyncResult clock = platform::SyncClock(*page.page, m_clock, m_platformClock);
  // Without the right to set the clock, the platform's day comes from the kept offset:
  // said once, as a notice.
  if (const std::string line = platform::ClockLeftAloneLogLine(clock); !line.empty()) {
    m_context.events.AppendLog(line, Colour::Notice);
  }
}

void WorkControl::FinishWork(WorkEnd why, const char* messageUtf8) {
  // Whatever ended the work, the records a failed save left in memory get one more try.
  m_history.SaveAtEnd();
  {
    std::lock_guard lock(m_mutex);
    m_state = State::Finishing;
  }
  m_lastEnd.store(why);
  m_context.events.WorkEnded(why);
  m_context.events.WorkStateChanged(WorkState::Idle);
  if (messageUtf8 != nullptr) m_context.events.ShowMessage(text::Utf8ToGbk("信息："), text::Utf8ToGbk(messageUtf8));
  std::lock_guard lock(m_mutex);
  m_state = State::Idle;
  m_running.store(false);
}

}  // namespace velkor::engine
