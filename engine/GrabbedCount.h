// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace velkor::engine {

// The number of tasks won since the program started, owned by the engine. A front end
// shows it in a box the user may type over (the window's grabbed count); the scan then
// compares what the box shows. Never reset by a new start. Safe from any thread.
class GrabbedCount {
 public:
  // A won task: one more, and the box shows the new count. Returns the new count.
  int Add();
  // The user typed over the box.
  void SetShownText(std::string text);

  [[nodiscard]] int Value() const;

  // The one stop test: the box's text equals the target as typed (`Settings::targetCount`), or
  // the box shows the engine's own count and it equals the target's integer value. Both
  // boxes empty count as reached; a target typed "05" is reached by the fifth win.
  [[nodiscard]] bool TargetReached(std::string_view targetText) const;

 private:
  mutable std::mutex m_mutex;
  int m_value = 0;
  std::string m_shown;        // the box starts empty
  bool m_shownIsOwn = false;  // the box shows m_value, not what the user typed
};

}  // namespace velkor::engine
