// SPDX-License-Identifier: MIT
#include "engine/LiveProxy.h"

#include <utility>

namespace velkor::engine {

LiveProxy::LiveProxy(settings::ProxySetting setting, settings::EnvironmentLookup environment)
    : m_setting(std::move(setting)), m_environment(std::move(environment)) {}

// The new setting affects only routes asked for afterwards; a RouteFor that has already copied the
// setting keeps the old one.
void LiveProxy::Set(settings::ProxySetting setting) {
  const std::lock_guard lock(m_mutex);
  m_setting = std::move(setting);
}

// The setting is copied under the lock and the route is chosen outside it, so a slow choice never
// blocks Set or other callers.
settings::ProxyRoute LiveProxy::RouteFor(const std::string& url) const {
  settings::ProxySetting setting;
  {
    const std::lock_guard lock(m_mutex);
    setting = m_setting;
  }
  return settings::ChooseProxy(url, setting, m_environment);
}

std::function<http::ProxyChoice(const std::string& url)> RequestProxy(std::shared_ptr<const LiveProxy> proxy) {
  // The lambda holds the shared_ptr, so the LiveProxy lives as long as any holder of this
  // function; the route's fields are moved into the request engine's own type.
  return [proxy = std::move(proxy)](const std::string& url) {
    settings::ProxyRoute route = proxy->RouteFor(url);
    return http::ProxyChoice{std::move(route.proxy), std::move(route.user), std::move(route.password),
                             std::move(route.shown)};
  };
}

std::function<settings::ProxyRoute(const std::string& url)> ChannelProxy(std::shared_ptr<const LiveProxy> proxy) {
  return [proxy = std::move(proxy)](const std::string& url) { return proxy->RouteFor(url); };
}

}  // namespace velkor::engine
