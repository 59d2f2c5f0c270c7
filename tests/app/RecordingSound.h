// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QCoreApplication>
#include <QThread>

#include "app/SoundPlayer.h"

namespace velkor::app::testing {

// Records the files it is asked to play; no audio device is needed.
class RecordingSound final : public SoundPlayer {
 public:
  void Play(const QString& path) override {
    played << path;
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) allOnMainThread = false;
  }

  QStringList played;
  bool allOnMainThread = true;
};

}  // namespace velkor::app::testing
