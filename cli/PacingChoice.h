// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "grabbing/PacingMemory.h"
#include "settings/Settings.h"

namespace velkor::cli {

// How the scan paces its list requests.
enum class PacingMode {
  Smart,     // back to back; after a throttle page a 2-second pause, then the same page again
  Adaptive,  // learns how fast the platform lets it poll and keeps just under that (自适应刷新)
  Fixed,     // after a throttle page, a fixed wait, then the next zone (the window's 延迟 box)
};

struct PacingChoice {
  PacingMode mode = PacingMode::Smart;
  std::string delaySeconds;  // Fixed: whole seconds from 0 to 3600, as given

  bool operator==(const PacingChoice&) const = default;
};

struct [[nodiscard]] ParsedPacing {
  std::optional<PacingChoice> choice;
  std::string error;  // Chinese (UTF-8); set when choice is not
};

// The value of --pacing: "smart", "adaptive" or "fixed:SECONDS".
[[nodiscard]] ParsedPacing ParsePacing(std::string_view text);
// The value of --delay: SECONDS, the same as --pacing fixed:SECONDS.
[[nodiscard]] ParsedPacing ParseDelay(std::string_view text);

// Sets the settings' pacing fields to the choice; without one, the settings file's
// 自适应刷新 (already loaded; adaptive unless the file says 假) picks adaptive or smart pacing.
void ApplyPacing(const std::optional<PacingChoice>& choice, settings::Settings& s);

// Where a run's pacing came from.
enum class PacingSource {
  Option,        // --pacing or --delay
  SettingsFile,  // the settings file's [高级] 自适应刷新
  Default,       // neither: the adaptive pacing
};

// The pacing the settings ask for, and where that came from, as the runner says it at the
// start (UTF-8).
[[nodiscard]] std::string PacingText(const settings::Settings& s, PacingSource source);

// Where the adaptive pacing starts, as the runner says it next (UTF-8): what the run
// directory remembers of the platform's pace. Nothing for the other pacings (the memory is
// not read then), nor for a memory file that cannot be read: the work says that itself
// when its scan starts, and a problem is said once.
[[nodiscard]] std::optional<std::string> StartingPaceText(const settings::Settings& s,
                                                          const grabbing::PacingMemory& memory);

}  // namespace velkor::cli
