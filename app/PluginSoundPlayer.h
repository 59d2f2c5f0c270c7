// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <memory>

#include "SoundPlayer.h"

namespace velkor::sound {
class SoundEffect;
}

namespace velkor::app {

// Plays WAV files through the sound plugin (Qt Multimedia), loaded on the first play of a
// file that exists. Without the plugin every sound stays silent; that is said once.
class PluginSoundPlayer final : public SoundPlayer {
 public:
  // Where the program finds the plugin: beside itself, else where an install puts it.
  [[nodiscard]] static QString DefaultPluginPath();

  explicit PluginSoundPlayer(QString pluginPath = DefaultPluginPath());
  ~PluginSoundPlayer() override;
  PluginSoundPlayer(const PluginSoundPlayer&) = delete;
  PluginSoundPlayer& operator=(const PluginSoundPlayer&) = delete;

  void Play(const QString& path) override;

  // The plugin's sound; null until a file has been played, or when the plugin cannot load.
  [[nodiscard]] const sound::SoundEffect* effect() const { return m_effect.get(); }

 private:
  QString m_pluginPath;
  bool m_loadTried = false;
  std::unique_ptr<sound::SoundEffect> m_effect;
};

}  // namespace velkor::app
