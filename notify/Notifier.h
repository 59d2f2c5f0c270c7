// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "notify/Channel.h"
#include "notify/Notification.h"

namespace velkor::notify {

struct NotifierOptions {
  std::size_t queueCapacity = 100;  // per channel; a full queue drops its oldest notification
  std::chrono::milliseconds firstRetry{2000};
  std::chrono::milliseconds longestRetry{60000};                    // the back-off doubles up to this
  std::chrono::milliseconds giveUpAfter{std::chrono::minutes(10)};  // counted from Post
};

struct NotifierCounts {
  std::size_t posted = 0;     // Post calls
  std::size_t delivered = 0;  // deliveries that arrived (one per channel and notification)
  std::size_t failed = 0;     // deliveries given up or refused
  std::size_t dropped = 0;    // deliveries pushed out of a full queue
};

// One line for the user about a failure, UTF-8, without any secret. Called on a channel's
// thread; it must hand the line on without waiting for the thread that destroys the
// notifier (queue it to the window, never a blocking call into it), or the destruction,
// which joins the channels' threads, could wait for it forever.
using FailureReport = std::function<void(const std::string& line)>;

// Sends notifications through its channels without ever holding up the caller. Each
// channel has a thread and a bounded queue of its own, so a hung webhook never delays the
// mail; within a channel, notifications go out in the order posted. A delivery that may
// go through later is tried again after 2 s, 4 s, 8 s ... (at most longestRetry apart)
// until giveUpAfter has passed since its Post.
//
// Failures never stop anything: each is reported as one line through report, called
// from the channels' threads one call at a time. While a channel keeps failing, only its
// first failure is reported; a delivery that arrives ends that quiet spell. Pushed-out
// notifications are reported by their channel's thread, as a count.
class Notifier {
 public:
  Notifier(std::vector<std::unique_ptr<Channel>> channels, FailureReport report, NotifierOptions options = {});
  // Stops at once: transfers in flight are abandoned and what is queued is dropped, so
  // this returns within about a second whatever the receivers do.
  ~Notifier();
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  // Queues the notification for every channel and returns at once. Any thread.
  void Post(const Notification& notification);

  // Waits until every notification posted so far is delivered or given up, at most bound
  // (for a headless run that is about to end). True when nothing is left.
  bool Drain(std::chrono::milliseconds bound);

  [[nodiscard]] NotifierCounts counts() const;
  [[nodiscard]] std::size_t channelCount() const { return m_lanes.size(); }

 private:
  class Lane;
  void Report(const std::string& line);

  FailureReport m_report;
  std::mutex m_reportMutex;
  std::atomic<std::size_t> m_posted{0};
  std::vector<std::unique_ptr<Lane>> m_lanes;
};

}  // namespace velkor::notify
