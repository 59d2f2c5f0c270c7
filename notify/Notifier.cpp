// SPDX-License-Identifier: MIT
#include "notify/Notifier.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <stop_token>
#include <thread>
#include <utility>

namespace velkor::notify {

using Clock = std::chrono::steady_clock;

// One channel's queue and thread.
class Notifier::Lane {
 public:
  // m_thread is declared last, so it is constructed after every other member, and Run can use them
  // from its first step.
  Lane(std::unique_ptr<Channel> channel, Notifier& owner, const NotifierOptions& options)
      : m_channel(std::move(channel)),
        m_owner(owner),
        m_options(options),
        m_thread([this](std::stop_token stop) { Run(stop); }) {}

  ~Lane() {
    m_thread.request_stop();
    m_thread.join();
  }

  void RequestStop() { m_thread.request_stop(); }

  void Post(const Notification& notification) {
    {
      std::lock_guard lock(m_mutex);
      const auto now = Clock::now();
      // A capacity of 0 is treated as 1. When the queue is full, the oldest entry is pushed out
      // and counted; with 100 queued, the 101st Post removes the first, and the lane's thread
      // reports the drop later.
      if (m_queue.size() >= std::max<std::size_t>(m_options.queueCapacity, 1)) {
        m_queue.pop_front();
        ++m_counts.dropped;
      }
      // The entry is due now, so the first attempt is immediate; the give-up time is counted from
      // this Post.
      m_queue.push_back(Pending{notification, now + m_options.giveUpAfter, now, m_options.firstRetry});
    }
    m_changed.notify_all();
  }

  bool WaitIdle(Clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    // Idle also needs m_busy to be false, because a delivery in flight has already left the queue.
    // The call returns false when the deadline passes first.
    return m_changed.wait_until(lock, deadline, [this] { return m_queue.empty() && !m_busy; });
  }

  NotifierCounts counts() const {
    std::lock_guard lock(m_mutex);
    return m_counts;
  }

 private:
  struct Pending {
    Notification notification;
    Clock::time_point giveUpAt;
    Clock::time_point due;
    std::chrono::milliseconds nextDelay;
  };

  void Run(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
      if (m_queue.empty()) {
        m_changed.wait(lock, stop, [this] { return !m_queue.empty(); });
        continue;
      }
      const Clock::time_point due = m_queue.front().due;
      if (Clock::now() < due) {
        // The predicate never holds, so only the due time or a stop ends this wait. A Post adds at
        // the back and cannot change the front's due time.
        m_changed.wait_until(lock, stop, due, [] { return false; });
        continue;
      }
      Pending pending = std::move(m_queue.front());
      m_queue.pop_front();
      m_busy = true;
      lock.unlock();
      // Delivery runs without the lock, so Post and counts never wait on a slow receiver; the stop
      // token is handed on so that destruction can abandon the transfer.
      const DeliveryResult result = m_channel->Deliver(pending.notification, stop);
      lock.lock();
      m_busy = false;
      std::string line = Settle(std::move(pending), result);
      std::string dropLine = DropLine();
      lock.unlock();
      // Nobody is listening once the notifier is going away.
      if (!line.empty() && !stop.stop_requested()) m_owner.Report(line);
      if (!dropLine.empty() && !stop.stop_requested()) m_owner.Report(dropLine);
      m_changed.notify_all();
      lock.lock();
    }
  }

  // Books the outcome of one attempt (the lock held); the line to report, if any.
  std::string Settle(Pending pending, const DeliveryResult& result) {
    using Outcome = DeliveryResult::Outcome;
    switch (result.outcome) {
      case Outcome::Delivered:
        ++m_counts.delivered;
        m_failing = false;
        return {};
      case Outcome::Stopped:
        return {};
      case Outcome::RetryLater: {
        const auto now = Clock::now();
        // The entry is retried only while the next attempt still falls before giveUpAt. With the
        // defaults, the waits are 2 s, 4 s, 8 s and so on, up to 60 s each.
        if (now + pending.nextDelay <= pending.giveUpAt) {
          pending.due = now + pending.nextDelay;
          pending.nextDelay = std::min(pending.nextDelay * 2, m_options.longestRetry);
          // It stays ahead of what came later, unless the queue filled up meanwhile.
          if (m_queue.size() >= std::max<std::size_t>(m_options.queueCapacity, 1)) {
            ++m_counts.dropped;
          } else {
            m_queue.push_front(std::move(pending));
          }
          return {};
        }
        return Failed(result.error + "；多次重试仍未成功，已放弃");
      }
      case Outcome::Refused:
        return Failed(result.error);
    }
    return {};
  }

  // Only the first failure since the start, or since the last delivery, is reported; later ones
  // are only counted until a Delivered outcome clears m_failing.
  std::string Failed(const std::string& error) {
    ++m_counts.failed;
    if (m_failing) return {};
    m_failing = true;
    return "通知未能送达（" + m_channel->Name() + "）：" + error;
  }

  // Reports only the drops not yet reported, as one count: 5 dropped with 2 already reported gives
  // 3.
  std::string DropLine() {
    if (m_counts.dropped == m_droppedReported) return {};
    const std::size_t fresh = m_counts.dropped - m_droppedReported;
    m_droppedReported = m_counts.dropped;
    return "通知排队太多（" + m_channel->Name() + "），丢弃了 " + std::to_string(fresh) + " 条较早的通知";
  }

  std::unique_ptr<Channel> m_channel;
  Notifier& m_owner;
  const NotifierOptions m_options;

  mutable std::mutex m_mutex;
  std::condition_variable_any m_changed;
  std::deque<Pending> m_queue;
  bool m_busy = false;
  bool m_failing = false;
  std::size_t m_droppedReported = 0;
  NotifierCounts m_counts;
  std::jthread m_thread;  // last: it starts once everything above exists
};

Notifier::Notifier(std::vector<std::unique_ptr<Channel>> channels, FailureReport report, NotifierOptions options)
    : m_report(std::move(report)) {
  for (auto& channel : channels) {
    // Null channels are skipped, so channelCount() can be lower than the vector's size; each lane
    // keeps its own copy of options.
    if (channel) m_lanes.push_back(std::make_unique<Lane>(std::move(channel), *this, options));
  }
}

Notifier::~Notifier() {
  // Every lane is told to stop before any is waited for, so the stops run side by side.
  for (auto& lane : m_lanes) lane->RequestStop();
  // Destroying each lane joins its thread; the stops were already requested above.
  m_lanes.clear();
}

void Notifier::Post(const Notification& notification) {
  // Counted once per Post, while delivered, failed and dropped are counted per channel.
  m_posted.fetch_add(1, std::memory_order_relaxed);
  for (auto& lane : m_lanes) lane->Post(notification);
}

bool Notifier::Drain(std::chrono::milliseconds bound) {
  const auto deadline = Clock::now() + bound;
  bool idle = true;
  // WaitIdle is called before the && so that every lane is waited for even after one has timed
  // out. All lanes share one deadline, so the whole wait stays within bound.
  for (auto& lane : m_lanes) idle = lane->WaitIdle(deadline) && idle;
  return idle;
}

NotifierCounts Notifier::counts() const {
  NotifierCounts total;
  total.posted = m_posted.load(std::memory_order_relaxed);
  for (const auto& lane : m_lanes) {
    const NotifierCounts c = lane->counts();
    total.delivered += c.delivered;
    total.failed += c.failed;
    total.dropped += c.dropped;
  }
  return total;
}

void Notifier::Report(const std::string& line) {
  std::lock_guard lock(m_reportMutex);
  // The mutex makes the lanes' reports run one at a time; an empty report function drops the line.
  if (m_report) m_report(line);
}

}  // namespace velkor::notify
