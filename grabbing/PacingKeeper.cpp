// SPDX-License-Identifier: MIT
#include "grabbing/PacingKeeper.h"

#include <utility>

namespace velkor::grabbing {

PacingKeeper::PacingKeeper(AdaptivePacing& pacing, PacingMemory memory)
    : m_pacing(pacing), m_memory(std::move(memory)) {}

std::optional<std::string> PacingKeeper::ScanBegins() {
  // What this process learned is newer than the file: the run directory has one owner.
  if (m_pacing.Learned() != LearnedPace{}) return std::nullopt;
  const RememberedPace remembered = m_memory.Recall();
  StartFromMemory(m_pacing, remembered);
  const bool kept = remembered.state == RememberedPace::State::Fresh || remembered.state == RememberedPace::State::Old;
  // Only a fresh or old pace counts as held by the file; after Nothing or Unreadable m_kept is
  // empty, so the next Keep writes any learned gap above 0.
  m_kept = kept ? remembered.pace : LearnedPace{};
  // A notice comes back only for an unreadable file, and m_problemSaid then silences a later write
  // failure of the same file.
  if (remembered.state != RememberedPace::State::Unreadable) return std::nullopt;
  m_problemSaid = true;
  return PacingMemoryNotice(remembered);
}

std::optional<std::string> PacingKeeper::Keep() {
  const LearnedPace learned = m_pacing.Learned();
  // Nothing is written when the learned pace equals what the file holds, or when both gaps are 0.
  if (learned == m_kept || (learned.gap.count() == 0 && m_kept.gap.count() == 0)) return std::nullopt;
  const settings::FileResult stored = m_memory.Remember(learned);
  if (stored.ok) {
    // m_kept advances only on success, so a failed write is tried again at the next Keep.
    m_kept = learned;
    return std::nullopt;
  }
  if (m_problemSaid) return std::nullopt;
  m_problemSaid = true;
  return "自适应刷新：学得的间隔没能记下（" + stored.error + "），下次启动要重新学习";
}

}  // namespace velkor::grabbing
