// SPDX-License-Identifier: MIT
#include "NotificationBalloon.h"

#include <utility>

#include "notify/DesktopNotice.h"

namespace velkor::tray {

// The thread is declared last, so it starts only after the members it uses are built.
NotificationBalloon::NotificationBalloon(notify::ChannelOptions options, FailureReport report)
    : m_options(std::move(options)), m_report(std::move(report)), m_thread([this](std::stop_token stop) { Run(stop); }) {}

// request_stop wakes the wait in Run and is seen through the token passed to the bus calls; join
// then waits for the thread to finish.
NotificationBalloon::~NotificationBalloon() {
  m_thread.request_stop();
  m_thread.join();
}

void NotificationBalloon::Show(std::string title, std::string text, std::string icon, int displayMs) {
  {
    std::lock_guard lock(m_mutex);
    // A balloon replaces whatever was still to be shown or hidden before it.
    m_queue.clear();
    m_queue.push_back({true, std::move(title), std::move(text), std::move(icon), displayMs});
  }
  m_wake.notify_one();
}

// A hide is not queued again when the queue already ends with one. After Show, the queue holds
// [show], so a Hide makes it [show, hide].
void NotificationBalloon::Hide() {
  {
    std::lock_guard lock(m_mutex);
    if (!m_queue.empty() && !m_queue.back().show) return;
    m_queue.push_back({});
  }
  m_wake.notify_one();
}

void NotificationBalloon::Run(std::stop_token stop) {
  for (;;) {
    Request request;
    {
      std::unique_lock lock(m_mutex);
      // The wait returns false once a stop is requested, which ends the thread.
      if (!m_wake.wait(lock, stop, [this] { return !m_queue.empty(); })) return;
      request = std::move(m_queue.front());
      m_queue.pop_front();
    }
    // Carried outside the lock, so Show and Hide never wait on the bus.
    Carry(request, stop);
  }
}

// A hide with nothing shown counts as delivered. m_failing reports only the first failure of a
// spell, until a success resets it. A Stopped result neither reports nor resets.
void NotificationBalloon::Carry(const Request& request, std::stop_token stop) {
  notify::DeliveryResult result = notify::DeliveryResult::Delivered();
  if (request.show) {
    notify::DesktopNotice notice;
    notice.summary = request.title;
    notice.body = request.text;
    notice.icon = request.icon;
    notice.expireMs = request.displayMs;
    notice.replaces = m_shown;
    const notify::DesktopNoticeResult shown = notify::ShowDesktopNotice(notice, m_options, stop);
    result = shown.result;
    // The id changes only on success, so after a failure the next notice still replaces the
    // earlier one.
    if (result) m_shown = shown.id;
  } else if (m_shown != 0) {
    result = notify::CloseDesktopNotice(m_shown, m_options, stop);
    // Cleared even when closing failed, so a later hide does not try to close it again.
    m_shown = 0;
  }
  if (result) {
    m_failing = false;
  } else if (result.outcome != notify::DeliveryResult::Outcome::Stopped && !m_failing) {
    m_failing = true;
    if (m_report) m_report(result.error);
  }
}

}  // namespace velkor::tray
