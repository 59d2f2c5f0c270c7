// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace velkor::win {

// Plays a .wav file once with PlaySoundW, without waiting for it; a missing or broken
// file plays nothing and reports nothing (no default system sound either).
void PlayAlertSound(const std::filesystem::path& wavFile);

}  // namespace velkor::win
