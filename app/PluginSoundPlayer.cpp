// SPDX-License-Identifier: MIT
#include "PluginSoundPlayer.h"

#include <QFileInfo>
#include <QUrl>

#include "PluginFiles.h"
#include "sound/SoundEffectFactory.h"

namespace velkor::app {

QString PluginSoundPlayer::DefaultPluginPath() { return PluginFilePath(QStringLiteral("velkor-sound.so")); }

PluginSoundPlayer::PluginSoundPlayer(QString pluginPath) : m_pluginPath(std::move(pluginPath)) {}

PluginSoundPlayer::~PluginSoundPlayer() = default;

// A missing or unreadable file returns before any load is tried, so the plugin is first loaded by
// the first play of a file that exists.
void PluginSoundPlayer::Play(const QString& path) {
  const QFileInfo file(path);
  if (!file.isFile() || !file.isReadable()) return;
  if (!m_loadTried) {
    // Marked before the attempt so that a failed load is tried and warned about only once; every
    // later play falls through to the null check below.
    m_loadTried = true;
    const auto plugin = LoadPluginInterface<sound::SoundEffectFactory>(m_pluginPath, QStringLiteral("sound"));
    if (plugin.instance == nullptr) {
      qWarning("velkor-grabber: alert sounds stay silent: %s: %s", qPrintable(m_pluginPath), qPrintable(plugin.error));
      return;
    }
    m_effect = plugin.instance->CreateEffect();
  }
  // m_effect stays null when the load failed, and also when CreateEffect returned none. The path
  // is made absolute before it becomes a file URL.
  if (m_effect) m_effect->Play(QUrl::fromLocalFile(file.absoluteFilePath()));
}

}  // namespace velkor::app
