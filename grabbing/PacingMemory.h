// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "grabbing/AdaptivePacing.h"
#include "settings/AtomicFile.h"

// What the adaptive pacing learned of each platform's limit, kept in the run directory so
// that a restart (the window's next Start, a new run of the program, a service restarted
// after a crash) starts at the learned gap instead of back to back through the throttle
// pages that taught it.
//
// The file "Pacing.ini" (GBK, CR LF, replaced atomically, mode 0600) has one section per
// platform address, so one run directory serves several platforms:
//     [http://127.0.0.1:8080]
//     间隔毫秒=120
//     连续限流页=5
//     学得时间=2026-12-13T02:00:00Z
// "连续限流页" is the length of the last streak of throttle pages (how long the platform
// blocks); the time is UTC. A pace learned within a day is kept as it was; an older one
// (or one whose time lies more than an hour ahead: the clock has been moved since) is only
// a starting point to probe down from. A file or section that cannot be read is ignored,
// and the notice line says why.
namespace velkor::grabbing {

inline constexpr char kPacingMemoryFile[] = "Pacing.ini";

struct RememberedPace {
  enum class State {
    Nothing,     // no file, or nothing kept for this platform
    Fresh,       // learned within a day: the gap to keep
    Old,         // learned longer ago: a gap to probe down from
    Unreadable,  // ignored; error says why
  };
  State state = State::Nothing;
  LearnedPace pace;
  std::chrono::seconds age{0};  // how long ago it was learned; negative when its time lies ahead
  std::string error;            // Unreadable: why, in Chinese (UTF-8)
};

class PacingMemory {
 public:
  using WallClock = std::function<std::chrono::system_clock::time_point()>;

  // platformAddress as the platform address check leaves it (scheme and host in lower case).
  PacingMemory(std::filesystem::path runDirectory, std::string platformAddress,
               WallClock now = &std::chrono::system_clock::now);

  // What the file keeps for this platform, read now.
  [[nodiscard]] RememberedPace Recall() const;
  // Keeps pace as learned now, leaving the other platforms' sections as they were. Not
  // synced to the disk: a power cut may lose the newest pace, never the file. A file that
  // exists but cannot be read is left alone and the result says so.
  settings::FileResult Remember(const LearnedPace& pace) const;

  [[nodiscard]] std::filesystem::path file() const { return m_file; }

 private:
  std::filesystem::path m_file;
  std::string m_section;
  WallClock m_now;
};

// Starts the pacing from what was remembered: a fresh pace as learned, an old one to
// probe down from; nothing (or an unreadable file) leaves it as it is.
void StartFromMemory(AdaptivePacing& pacing, const RememberedPace& remembered);

// The notice line that the runner's "--pacing adaptive" and the window's menu item
// "自适应刷新" show at the start (UTF-8, no line end), e.g.
//     "自适应刷新：从上次学得的间隔 120 毫秒（约 8.3 次/秒）开始（3 小时前学得）"
[[nodiscard]] std::string PacingMemoryNotice(const RememberedPace& remembered);

}  // namespace velkor::grabbing
