// SPDX-License-Identifier: MIT
#include <winsock2.h>

#include "system/SocketError.h"

namespace velkor::system {

// Winsock's own code, not the C runtime's ECONNREFUSED (107 in MinGW's errno.h).
bool IsConnectionRefused(long socketError) { return socketError == WSAECONNREFUSED; }

}  // namespace velkor::system
