// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "http/RequestEngine.h"
#include "settings/ProxyRule.h"
#include "settings/RunDirectory.h"

namespace velkor::engine {

// The proxy setting as the front end last pushed it (the window's 网络设置 dialog, the
// runner's settings file), with the environment; every request of the engine and every
// notification asks it for its route at the moment it is sent. Any thread.
class LiveProxy {
 public:
  explicit LiveProxy(settings::ProxySetting setting = {},
                     settings::EnvironmentLookup environment = settings::ProcessEnvironment());

  void Set(settings::ProxySetting setting);
  [[nodiscard]] settings::ProxyRoute RouteFor(const std::string& url) const;

 private:
  mutable std::mutex m_mutex;
  settings::ProxySetting m_setting;
  const settings::EnvironmentLookup m_environment;
};

// The request engine's and the channels' view of one LiveProxy, which they keep alive.
[[nodiscard]] std::function<http::ProxyChoice(const std::string& url)> RequestProxy(
    std::shared_ptr<const LiveProxy> proxy);
[[nodiscard]] std::function<settings::ProxyRoute(const std::string& url)> ChannelProxy(
    std::shared_ptr<const LiveProxy> proxy);

}  // namespace velkor::engine
