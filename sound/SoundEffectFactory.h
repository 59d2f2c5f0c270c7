// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

namespace velkor::sound {

// One alert sound. Qt Multimedia (with the audio server's and the decoders' libraries it
// pulls in) lives in a plugin that the window loads the first time a sound is played, as
// most starts never play one.
class SoundEffect {
 public:
  virtual ~SoundEffect() = default;

  // Starts playing the local file source once without waiting for it; a file that cannot
  // be decoded plays nothing.
  virtual void Play(const QUrl& source) = 0;
  // The file last given to Play; empty before.
  [[nodiscard]] virtual QUrl Source() const = 0;
};

class SoundEffectFactory {
 public:
  virtual ~SoundEffectFactory() = default;

  // A new sound on the calling (main) thread.
  [[nodiscard]] virtual std::unique_ptr<SoundEffect> CreateEffect() = 0;
};

}  // namespace velkor::sound

#define VELKOR_SOUND_EFFECT_FACTORY_IID "org.velkor.TaskGrabber.SoundEffectFactory/1"
Q_DECLARE_INTERFACE(velkor::sound::SoundEffectFactory, VELKOR_SOUND_EFFECT_FACTORY_IID)
