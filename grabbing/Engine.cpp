// SPDX-License-Identifier: MIT
#include "Engine.h"

#include "grabbing/PublisherHistory.h"
#include "grabbing/TaskGrabber.h"
#include "platform/WorkContext.h"
#include "platform/WorkControl.h"

namespace velkor::grabbing {

struct Engine::Impl {
  // Members are built in their declaration order. config is moved in first, so the later members
  // read config.*, not c. context holds references to requests and stop, both built before it.
  Impl(Window& w, EngineConfig c, platform::ClockSetter& k)
      : config(std::move(c)),
        requests(config.request),
        history(config.runDirectory, config.today),
        context{w, requests, config.baseUrl, stop,
                platform::Pacing{config.throttlePauseMs, config.msPerDelaySecond, config.idlePassPauseMs}},
        grabber(context, history, config.runDirectory, config.today),
        work(context, k, [this] { grabber.ScanLoop(); }) {}

  EngineConfig config;
  http::RequestEngine requests;
  PublisherHistory history;
  // Declared before context, which keeps a reference to it for stop checks.
  StopFlag stop{0};
  platform::WorkContext context;
  // Built after history and context, both of which it uses.
  TaskGrabber grabber;
  platform::WorkControl work;  // last: its destructor ends the thread that uses the rest
};

Engine::Engine(Window& window, EngineConfig config, platform::ClockSetter& clock)
    : m_impl(std::make_unique<Impl>(window, std::move(config), clock)) {}
// Defaulted here, where Impl is complete, so the unique_ptr can destroy it. Impl's members then go
// in reverse order: work first, ending its thread before the grabber and context it uses.
Engine::~Engine() = default;
void Engine::LoadPublisherHistory() { m_impl->history.LoadPublisherHistory(); }
// Start, stop and join pass straight to the WorkControl, whose thread runs the grabber's ScanLoop.
void Engine::OnStartClicked() { m_impl->work.OnStartClicked(); }
void Engine::RequestStop() { m_impl->work.RequestStop(); }
bool Engine::IsWorkRunning() const { return m_impl->work.IsWorkRunning(); }
void Engine::JoinWork() { m_impl->work.JoinWork(); }
StopFlag& Engine::stopFlag() { return m_impl->stop; }
PublisherHistory& Engine::history() { return m_impl->history; }
int Engine::grabbedCount() const { return m_impl->grabber.grabbedCount(); }
platform::LoginOutcome Engine::lastLoginOutcome() const { return m_impl->work.lastLoginOutcome(); }

}  // namespace velkor::grabbing
