// SPDX-License-Identifier: MIT
#include "WorkControl.h"

#include "platform/SyncClock.h"
#include "text/Encoding.h"

namespace velkor::platform {

const std::string& StartCaption() {
  static const std::string caption = text::Utf8ToGbk("开始工作(&W)");
  return caption;
}
const std::string& StopCaption() {
  static const std::string caption = text::Utf8ToGbk("停止工作(&W)");
  return caption;
}
const std::string& StoppingCaption() {
  static const std::string caption = text::Utf8ToGbk("正在停止...");
  return caption;
}

WorkControl::WorkControl(WorkContext& context, ClockSetter& clock, ScanBody scan)
    : m_context(context), m_clock(clock), m_scan(std::move(scan)) {}

WorkControl::~WorkControl() {
  RequestStop();
  JoinWork();
}

void WorkControl::OnStartClicked() {
  // Every click, Stop as well as Start, begins with an empty cookie store.
  m_context.requests.ResetCookieSession();
  m_context.requests.DeleteStoredCookies();

  std::lock_guard lock(m_mutex);
  switch (m_state) {
    case ButtonState::Finishing:
      // The work thread is writing the idle button right now; the work has ended.
      return;
    case ButtonState::LoggingIn:
    case ButtonState::Working:
    case ButtonState::Stopping:
      m_context.window.SetStartButton(StoppingCaption(), false);
      m_context.stop.store(1);
      m_state = ButtonState::Stopping;
      return;
    case ButtonState::Idle:
      break;
  }
  m_context.window.SetStartButton(StopCaption(), false);
  // Cleared before the login, so that a stop (the closing window) ends even a login
  // that cannot succeed.
  m_context.stop.store(0);
  m_state = ButtonState::LoggingIn;
  if (m_thread.joinable()) m_thread.join();  // idle: the previous thread has done its last act
  m_running.store(true);
  m_thread = std::thread([this] { Work(); });
}

void WorkControl::RequestStop() { m_context.stop.store(1); }

void WorkControl::JoinWork() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void WorkControl::Work() {
  // Nothing may escape the thread: whatever happens, the button must return to idle,
  // since the window's exit waits for it.
  try {
    const LoginOutcome outcome = LogIn(m_context);
    m_lastLogin.store(outcome);
    static const std::string wrongUserName = text::Utf8ToGbk("你的用户名错误！");
    static const std::string wrongPassword = text::Utf8ToGbk("您的密码错误");
    switch (outcome) {
      case LoginOutcome::WrongUserName:
        FinishWork(&wrongUserName);
        return;
      case LoginOutcome::WrongPassword:
        FinishWork(&wrongPassword);
        return;
      case LoginOutcome::NotReady:
      case LoginOutcome::Stopped:
        FinishWork(nullptr);
        return;
      case LoginOutcome::LoggedIn:
        break;
    }
    if (m_context.Stopped()) {
      FinishWork(nullptr);
      return;
    }

    SyncClock(m_context.requests.HttpRequest(m_context.PlatformUrl("taobaoshua.asp")), m_clock);
    static const std::string ready = text::Utf8ToGbk("准备就绪，开始扫描。。。。\r\n");
    m_context.window.AppendLog(ready, Colour::Red);

    bool enable = false;
    {
      std::lock_guard lock(m_mutex);
      if (m_state == ButtonState::LoggingIn) {
        m_state = ButtonState::Working;
        enable = true;
      }
    }
    if (enable) {
      m_context.window.SetStartButton(StopCaption(), true);
      bool stopping = false;
      {
        std::lock_guard lock(m_mutex);
        stopping = m_state == ButtonState::Stopping;
      }
      // A Stop click slipped in between: its caption must stand.
      if (stopping) m_context.window.SetStartButton(StoppingCaption(), false);
    }

    m_scan();
  } catch (...) {
  }
  FinishWork(nullptr);
}

void WorkControl::FinishWork(const std::string* message) {
  {
    std::lock_guard lock(m_mutex);
    m_state = ButtonState::Finishing;
  }
  m_context.window.SetStartButton(StartCaption(), true);
  if (message != nullptr) {
    static const std::string title = text::Utf8ToGbk("信息：");
    m_context.window.ShowMessage(title, *message);
  }
  std::lock_guard lock(m_mutex);
  m_state = ButtonState::Idle;
  m_running.store(false);
}

}  // namespace velkor::platform
