// SPDX-License-Identifier: MIT
#include "win/tray/AlertSound.h"

#include <windows.h>
#include <mmsystem.h>

namespace velkor::win {

void PlayAlertSound(const std::filesystem::path& wavFile) {
  // Asynchronous: the caller goes on at once. No default sound for a missing file.
  PlaySoundW(wavFile.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}

}  // namespace velkor::win
