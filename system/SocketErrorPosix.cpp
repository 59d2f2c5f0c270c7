// SPDX-License-Identifier: MIT
#include <cerrno>

#include "system/SocketError.h"

namespace velkor::system {

bool IsConnectionRefused(long socketError) { return socketError == ECONNREFUSED; }

}  // namespace velkor::system
