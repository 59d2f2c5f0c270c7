// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace velkor::statistics {

// Options of the metrics server's listening socket (a POSIX descriptor or a Winsock
// SOCKET), set before it binds: one program per port, but a restart over old connections
// still binds.
void SetListenSocketOptions(std::uintptr_t socket);

}  // namespace velkor::statistics
