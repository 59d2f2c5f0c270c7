// SPDX-License-Identifier: MIT
#include "ChimeWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace velkor::assets {
namespace {

struct BellNote {
  double startSeconds;
  double frequency;
  double decayPerSecond;
};

// A bell: the fundamental with a faint octave and twelfth, a 4 ms attack against the
// click of a hard onset, and an exponential decay.
double BellSample(const BellNote& note, double t) {
  const double local = t - note.startSeconds;
  if (local < 0) return 0;
  const double attack = std::min(1.0, local / 0.004);
  const double envelope = attack * std::exp(-note.decayPerSecond * local);
  const double w = 2 * std::numbers::pi * note.frequency * local;
  return envelope * (std::sin(w) + 0.30 * std::sin(2 * w) + 0.12 * std::sin(3 * w));
}

void PutU16(QByteArray& out, std::uint16_t value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>(value >> 8));
}

void PutU32(QByteArray& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

}  // namespace

QByteArray MakeChimeWav() {
  const BellNote notes[] = {{0.0, 1318.51, 6.0}, {0.22, 1046.50, 5.0}};  // E6, then C6
  const int count = static_cast<int>(kChimeSampleRate * kChimeSeconds);
  const int fadeOut = kChimeSampleRate / 50;  // 20 ms to silence, so the end does not click

  std::vector<double> mix(static_cast<std::size_t>(count));
  double peak = 0;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kChimeSampleRate;
    double value = 0;
    for (const BellNote& note : notes) value += BellSample(note, t);
    if (i >= count - fadeOut) value *= static_cast<double>(count - 1 - i) / fadeOut;
    mix[static_cast<std::size_t>(i)] = value;
    peak = std::max(peak, std::abs(value));
  }
  const double gain = peak > 0 ? 0.7 * 32767 / peak : 0;

  const std::uint32_t dataBytes = static_cast<std::uint32_t>(count) * 2;
  QByteArray wav;
  wav.append("RIFF");
  PutU32(wav, 36 + dataBytes);
  wav.append("WAVE");
  wav.append("fmt ");
  PutU32(wav, 16);
  PutU16(wav, 1);  // PCM
  PutU16(wav, 1);  // mono
  PutU32(wav, kChimeSampleRate);
  PutU32(wav, kChimeSampleRate * 2);  // bytes per second
  PutU16(wav, 2);                     // block align
  PutU16(wav, 16);                    // bits per sample
  wav.append("data");
  PutU32(wav, dataBytes);
  for (double value : mix) {
    const auto sample = static_cast<std::int16_t>(std::lround(value * gain));
    PutU16(wav, static_cast<std::uint16_t>(sample));
  }
  return wav;
}

}  // namespace velkor::assets
