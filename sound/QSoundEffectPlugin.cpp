// SPDX-License-Identifier: MIT
#include "QSoundEffectPlugin.h"

#include <QSoundEffect>

namespace velkor::sound {

namespace {

// Plays on the main thread; play() only starts the sound.
class QtSoundEffect final : public SoundEffect {
 public:
  void Play(const QUrl& source) override {
    if (m_effect.source() != source) m_effect.setSource(source);
    // A file QSoundEffect cannot decode ends in its Error status and stays silent.
    m_effect.play();
  }

  [[nodiscard]] QUrl Source() const override { return m_effect.source(); }

 private:
  QSoundEffect m_effect;
};

}  // namespace

std::unique_ptr<SoundEffect> QSoundEffectPlugin::CreateEffect() { return std::make_unique<QtSoundEffect>(); }

}  // namespace velkor::sound
