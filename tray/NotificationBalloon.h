// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "notify/Channel.h"

namespace velkor::tray {

// The tray's balloon tip as a notice of the desktop's notification service, for trays whose
// icon is a StatusNotifierItem: there the notice is the balloon, and the item itself keeps
// showing what the program sets (its flashing). The bus is spoken on a thread of its own,
// so a slow or hung service never holds up the window; a new balloon replaces the one still
// shown, as a tray's balloon does, and Hide takes it off.
class NotificationBalloon {
 public:
  // Called on the balloon's thread with one Chinese line when a balloon cannot be shown;
  // only the first failure of a spell is told. It must hand the line on without waiting.
  using FailureReport = std::function<void(const std::string& reason)>;

  NotificationBalloon(notify::ChannelOptions options, FailureReport report);
  // Abandons what is under way and ends the thread, within the bus time-outs.
  ~NotificationBalloon();
  NotificationBalloon(const NotificationBalloon&) = delete;
  NotificationBalloon& operator=(const NotificationBalloon&) = delete;

  // UTF-8 texts; icon is a theme icon name or empty; displayMs how long the service should
  // show it (-1: its own time). Returns at once.
  void Show(std::string title, std::string text, std::string icon, int displayMs);
  void Hide();

 private:
  struct Request {
    bool show = false;
    std::string title;
    std::string text;
    std::string icon;
    int displayMs = -1;
  };

  void Run(std::stop_token stop);
  void Carry(const Request& request, std::stop_token stop);

  notify::ChannelOptions m_options;
  FailureReport m_report;
  std::mutex m_mutex;
  std::condition_variable_any m_wake;
  std::deque<Request> m_queue;
  // The balloon's thread only.
  std::uint32_t m_shown = 0;
  bool m_failing = false;
  std::jthread m_thread;  // last: it starts once everything it uses is there
};

}  // namespace velkor::tray
