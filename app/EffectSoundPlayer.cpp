// SPDX-License-Identifier: MIT
#include "EffectSoundPlayer.h"

#include <QFileInfo>
#include <QUrl>

namespace velkor::app {

void EffectSoundPlayer::Play(const QString& path) {
  const QFileInfo file(path);
  if (!file.isFile() || !file.isReadable()) return;
  const QUrl source = QUrl::fromLocalFile(file.absoluteFilePath());
  if (m_effect.source() != source) m_effect.setSource(source);
  // A file QSoundEffect cannot decode ends in its Error status and stays silent.
  m_effect.play();
}

}  // namespace velkor::app
