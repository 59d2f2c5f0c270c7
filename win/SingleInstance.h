// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

#include "OwnedHandles.h"

namespace velkor::win {

// Keeps a second copy of the program from running on the same run directory: a named
// mutex in the user's session, held for the whole run. Copies in different folders (each
// with its own settings and history) may run side by side.
class SingleInstance {
 public:
  explicit SingleInstance(const std::filesystem::path& runDirectory);

  // True when this object made the mutex; false when another copy holds it.
  [[nodiscard]] bool acquired() const { return m_acquired; }

 private:
  OwnedHandle m_mutex;
  bool m_acquired = false;
};

// "Local\Velkor维柯网平台抢任务系统V3.0-" and 16 hexadecimal digits of a hash of the run
// directory's full path (in lower case, so that one folder spelt two ways is one name).
[[nodiscard]] std::wstring InstanceMutexName(const std::filesystem::path& runDirectory);

}  // namespace velkor::win
