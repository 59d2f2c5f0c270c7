// SPDX-License-Identifier: MIT
#include "Engine.h"

#include "grabbing/PublisherHistory.h"

// First cut: owns the pieces; the work itself arrives with the grabbing engine.
namespace velkor::grabbing {

struct Engine::Impl {
  Impl(Window& w, EngineConfig c, platform::ClockSetter& k)
      : window(w), config(std::move(c)), clock(k), requests(config.request), history(config.runDirectory) {}
  Window& window;
  EngineConfig config;
  platform::ClockSetter& clock;
  http::RequestEngine requests;
  PublisherHistory history;
  StopFlag stop{0};
  int grabbed = 0;
};

Engine::Engine(Window& window, EngineConfig config, platform::ClockSetter& clock)
    : m_impl(std::make_unique<Impl>(window, std::move(config), clock)) {}
Engine::~Engine() = default;
void Engine::LoadPublisherHistory() { m_impl->history.LoadPublisherHistory(); }
void Engine::OnStartClicked() {}
void Engine::RequestStop() { m_impl->stop = 1; }
bool Engine::IsWorkRunning() const { return false; }
void Engine::JoinWork() {}
StopFlag& Engine::stopFlag() { return m_impl->stop; }
PublisherHistory& Engine::history() { return m_impl->history; }
int Engine::grabbedCount() const { return m_impl->grabbed; }

}  // namespace velkor::grabbing
