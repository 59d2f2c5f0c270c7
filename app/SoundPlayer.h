// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace velkor::app {

// Plays a sound file once without waiting for it; a missing or broken file plays
// nothing and reports nothing.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void Play(const QString& path) = 0;
};

}  // namespace velkor::app
