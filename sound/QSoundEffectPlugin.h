// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include "sound/SoundEffectFactory.h"

namespace velkor::sound {

// Alert sounds played with Qt Multimedia's QSoundEffect.
class QSoundEffectPlugin final : public QObject, public SoundEffectFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID VELKOR_SOUND_EFFECT_FACTORY_IID)
  Q_INTERFACES(velkor::sound::SoundEffectFactory)

 public:
  [[nodiscard]] std::unique_ptr<SoundEffect> CreateEffect() override;
};

}  // namespace velkor::sound
