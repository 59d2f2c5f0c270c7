// SPDX-License-Identifier: MIT
#include <windows.h>

#include "system/WipeMemory.h"

namespace velkor::system {

void WipeMemory(void* data, std::size_t size) { SecureZeroMemory(data, size); }

}  // namespace velkor::system
