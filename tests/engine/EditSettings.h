// SPDX-License-Identifier: MIT
#pragma once

#include "engine/LiveSettings.h"

namespace velkor::engine {

// Several fields changed at once, as a front end pushes them: the settings as they are,
// changed, pushed back whole.
template <typename Change>
void EditSettings(LiveSettings& live, Change change) {
  settings::Settings edited = live.Snapshot();
  change(edited);
  live.Replace(std::move(edited));
}

}  // namespace velkor::engine
