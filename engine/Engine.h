// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "engine/EngineConfig.h"
#include "engine/EngineEvents.h"
#include "engine/LiveSettings.h"
#include "engine/StartStop.h"
#include "platform/ClockSetter.h"
#include "statistics/Snapshot.h"

namespace velkor::engine {

// The whole engine behind one front end: the Start/Stop work and its thread, the request
// engine, the publisher history and the grabbed count. The front end owns the live
// settings and pushes the user's edits into them; the engine reports through the events.
class Engine {
 public:
  Engine(EngineEvents& events, const LiveSettings& settings, EngineConfig config, platform::ClockSetter& clock);
  ~Engine();  // raises the stop flag and waits for the work thread
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Loads today's publisher history at start-up; a file that cannot be read is kept aside
  // under another name and said so in the log. Each start loads the platform's day again
  // once its clock has been read.
  void LoadPublisherHistory();

  // The Start/Stop control and the wait for the work at exit.
  [[nodiscard]] StartStop& work();

  // The user typed over the shown grabbed count (GBK); the scan compares what the box shows.
  void SetGrabbedCountText(std::string text);
  [[nodiscard]] int grabbedCount() const;

  // Why the latest work ended.
  [[nodiscard]] WorkEnd lastWorkEnd() const;

  // Records of won tasks that no save could write (the last end of the work said so).
  [[nodiscard]] int UnsavedHistoryRecords() const;

  // The figures of the current run, or of the last one; any thread, at any time.
  [[nodiscard]] statistics::Snapshot StatisticsSnapshot() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace velkor::engine
