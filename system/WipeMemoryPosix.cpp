// SPDX-License-Identifier: MIT
#include <string.h>

#include "system/WipeMemory.h"

namespace velkor::system {

void WipeMemory(void* data, std::size_t size) { explicit_bzero(data, size); }

}  // namespace velkor::system
