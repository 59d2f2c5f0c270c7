// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "grabbing/AdaptivePacing.h"
#include "grabbing/PacingMemory.h"

namespace velkor::grabbing {

// Carries the adaptive pacing's learned pace from one run of the program to the next
// through the run directory's memory: the first adaptive scan of a process starts from
// what an earlier one kept, and what the pacing learns is kept as it goes, so that a crash
// loses at most the last change. Used by the work thread alone, as the pacing is.
//
// Per adaptive scan:
//     if (auto line = keeper.ScanBegins()) say line;
//     ... polls; after each change of the gap (TakeChange): if (auto line = keeper.Keep()) say line;
//     at the end of the scan:                               if (auto line = keeper.Keep()) say line;
class PacingKeeper {
 public:
  PacingKeeper(AdaptivePacing& pacing, PacingMemory memory);

  // An adaptive scan begins. While the pacing has learned nothing in this process, it
  // starts from what the memory holds for the platform: a fresh pace as learned, an old one
  // to probe down from. A file that cannot be read is ignored; the line to say so comes
  // back (UTF-8, no line end), nothing otherwise.
  [[nodiscard]] std::optional<std::string> ScanBegins();

  // Keeps what the pacing has learned, when it differs from what the memory holds. A gap
  // of 0 is kept only where it replaces a learned one (the platform lifted its limit): a
  // pacing that never found a gap has learned nothing. The first write that fails in this
  // process brings a line to say so (UTF-8), unless the file was said to be unreadable.
  [[nodiscard]] std::optional<std::string> Keep();

 private:
  AdaptivePacing& m_pacing;
  PacingMemory m_memory;
  LearnedPace m_kept;          // what the memory holds, as far as this process knows
  bool m_problemSaid = false;  // one line per process about a file that fails
};

}  // namespace velkor::grabbing
