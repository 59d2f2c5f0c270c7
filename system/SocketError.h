// SPDX-License-Identifier: MIT
#pragma once

namespace velkor::system {

// Whether a socket's error code (what libcurl reports as the OS error: errno on Linux,
// WSAGetLastError() on Windows, where the codes differ) says the peer refused the
// connection: nothing listens there.
[[nodiscard]] bool IsConnectionRefused(long socketError);

}  // namespace velkor::system
