// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "notify/Channel.h"
#include "notify/Notifier.h"

namespace velkor::testing {

// What a recording channel was given, shared with the test: the channel itself belongs
// to a notifier and goes with it.
class ChannelRecord {
 public:
  struct Delivery {
    notify::Notification notification;
    std::chrono::steady_clock::time_point when;
  };

  [[nodiscard]] std::vector<Delivery> deliveries() const {
    std::lock_guard lock(m_mutex);
    return m_deliveries;
  }
  [[nodiscard]] std::vector<notify::NotificationKind> kinds() const {
    std::vector<notify::NotificationKind> out;
    for (const Delivery& d : deliveries()) out.push_back(d.notification.kind);
    return out;
  }
  bool WaitForCount(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_deliveries.size() >= count; });
  }
  // From now on every delivery hangs until its notifier stops (a receiver that never answers).
  void Hang() {
    std::lock_guard lock(m_mutex);
    m_hang = true;
  }
  [[nodiscard]] int hangingNow() const {
    std::lock_guard lock(m_mutex);
    return m_hanging;
  }

  notify::DeliveryResult Take(const notify::Notification& notification, const std::stop_token& stop) {
    std::unique_lock lock(m_mutex);
    m_deliveries.push_back({notification, std::chrono::steady_clock::now()});
    m_changed.notify_all();
    if (!m_hang) return notify::DeliveryResult::Delivered();
    ++m_hanging;
    m_changed.wait(lock, stop, [] { return false; });
    --m_hanging;
    return {notify::DeliveryResult::Outcome::Stopped, "已停止"};
  }

 private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable_any m_changed;
  std::vector<Delivery> m_deliveries;
  bool m_hang = false;
  int m_hanging = 0;
};

// A channel that records every notification it is given (delivered at once, or never
// answered once its record hangs).
class RecordingChannel final : public notify::Channel {
 public:
  explicit RecordingChannel(std::shared_ptr<ChannelRecord> record) : m_record(std::move(record)) {}
  [[nodiscard]] std::string Name() const override { return "记录"; }
  notify::DeliveryResult Deliver(const notify::Notification& notification, std::stop_token stop) override {
    return m_record->Take(notification, stop);
  }

 private:
  std::shared_ptr<ChannelRecord> m_record;
};

// A notifier with one recording channel.
inline std::shared_ptr<notify::Notifier> RecordingNotifier(const std::shared_ptr<ChannelRecord>& record) {
  std::vector<std::unique_ptr<notify::Channel>> channels;
  channels.push_back(std::make_unique<RecordingChannel>(record));
  return std::make_shared<notify::Notifier>(std::move(channels), nullptr);
}

}  // namespace velkor::testing
