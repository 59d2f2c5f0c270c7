// SPDX-License-Identifier: MIT
#include "Engine.h"

#include "engine/HistoryKeeper.h"
#include "engine/TaskGrabber.h"
#include "engine/WorkContext.h"
#include "engine/WorkControl.h"
#include "grabbing/PacingMemory.h"
#include "grabbing/PublisherHistory.h"
#include "http/RequestEngine.h"

namespace velkor::engine {

namespace {

// The platform's zone: the one given, else the build's, else UTC (no tz database at all).
platform::PlatformTimeZone ZoneOf(const EngineConfig& config) {
  // Gathers the engine's parts in one Impl, each built from the config and from the parts before
  // it: the platform clock from the chosen zone, the day, the request engine, the history, the
  // shared work context, the history keeper, the grabber, and the work control whose thread runs
  // the grabber's scan loop. Engine's methods forward to these parts. The statistics snapshot adds
  // whether the last run ended at its target.
  if (config.platformZone) return *config.platformZone;
  if (auto zone = platform::PlatformTimeZone::Load(platform::DefaultPlatformTimeZoneName())) return *zone;
  return *platform::PlatformTimeZone::Load("UTC");
}

}  // namespace

struct Engine::Impl {
  // Members are initialised in declaration order, not list order, so config is moved in first and
  // ZoneOf and the later parts read the moved copy. today is set before history and grabber, which
  // take it.
  Impl(EngineEvents& events, const LiveSettings& settings, EngineConfig c, platform::ClockSetter& clock)
      : config(std::move(c)),
        platformClock(ZoneOf(config)),
        today(config.today ? config.today : grabbing::PlatformToday(platformClock)),
        requests(config.request),
        history(config.runDirectory, today),
        context(events, settings, requests, config.baseUrl, config.pacing),
        keeper(history, events, config.pacing.historyRetryEvery, &context.statistics),
        grabber(context, keeper, today, grabbing::PacingMemory(config.runDirectory, config.baseUrl)),
        work(context, clock, platformClock, keeper, [this] { grabber.ScanLoop(); }) {}

  EngineConfig config;
  platform::PlatformClock platformClock;
  grabbing::DateSource today;
  http::RequestEngine requests;
  grabbing::PublisherHistory history;
  WorkContext context;
  HistoryKeeper keeper;
  TaskGrabber grabber;
  WorkControl work;  // last: its destructor ends the thread that uses the rest
};

Engine::Engine(EngineEvents& events, const LiveSettings& settings, EngineConfig config, platform::ClockSetter& clock)
    : m_impl(std::make_unique<Impl>(events, settings, std::move(config), clock)) {}
Engine::~Engine() = default;
void Engine::LoadPublisherHistory() { m_impl->keeper.Load(); }
int Engine::UnsavedHistoryRecords() const { return m_impl->keeper.UnsavedRecords(); }
StartStop& Engine::work() { return m_impl->work; }
void Engine::SetGrabbedCountText(std::string text) { m_impl->context.grabbed.SetShownText(std::move(text)); }
int Engine::grabbedCount() const { return m_impl->context.grabbed.Value(); }
WorkEnd Engine::lastWorkEnd() const { return m_impl->work.lastWorkEnd(); }
// targetReached holds only when no scan is working, a start time was recorded (it is not the
// default time point) and the last end was TargetReached. A run still working therefore reports
// false even after reaching its count.
statistics::Snapshot Engine::StatisticsSnapshot() const {
  statistics::Snapshot s = m_impl->context.statistics.Snapshot();
  // The run's figures end with the scan; why the work ended is known to the work control.
  s.targetReached = !s.working && s.started != std::chrono::system_clock::time_point{} &&
                    m_impl->work.lastWorkEnd() == WorkEnd::TargetReached;
  return s;
}

}  // namespace velkor::engine
