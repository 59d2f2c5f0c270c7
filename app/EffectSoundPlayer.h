// SPDX-License-Identifier: MIT
#pragma once

#include <QSoundEffect>

#include "SoundPlayer.h"

namespace velkor::app {

// Plays WAV files with QSoundEffect on the main thread; play() only starts the sound.
class EffectSoundPlayer final : public SoundPlayer {
 public:
  void Play(const QString& path) override;

 private:
  QSoundEffect m_effect;
};

}  // namespace velkor::app
