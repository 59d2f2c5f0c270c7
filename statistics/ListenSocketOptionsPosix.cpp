// SPDX-License-Identifier: MIT
#include <sys/socket.h>

#include "statistics/ListenSocketOptions.h"

namespace velkor::statistics {

// SO_REUSEADDR lets a restart bind over connections still in TIME_WAIT. Not SO_REUSEPORT
// (cpp-httplib's default), which would let a second program bind the same port and take
// half of the scrapes.
void SetListenSocketOptions(std::uintptr_t socket) {
  const int yes = 1;
  setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace velkor::statistics
