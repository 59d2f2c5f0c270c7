// SPDX-License-Identifier: MIT
#include <winsock2.h>

#include "statistics/ListenSocketOptions.h"

namespace velkor::statistics {

// On Windows SO_REUSEADDR would let any program bind the same port over ours and take
// the scrapes; SO_EXCLUSIVEADDRUSE is Windows' way to keep the port to one program.
void SetListenSocketOptions(std::uintptr_t socket) {
  const BOOL yes = TRUE;
  setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
             sizeof yes);
}

}  // namespace velkor::statistics
