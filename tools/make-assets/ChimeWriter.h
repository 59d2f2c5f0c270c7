// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace velkor::assets {

inline constexpr int kChimeSampleRate = 44100;
inline constexpr double kChimeSeconds = 0.6;

// A two-tone "ding-dong" chime (a high bell note, then a lower one over its tail), as a
// RIFF/WAVE file: PCM, 16 bits, mono, 44.1 kHz, about 0.6 s.
[[nodiscard]] QByteArray MakeChimeWav();

}  // namespace velkor::assets
