// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace velkor::settings::testing {

// A minimal Secret Service (org.freedesktop.secrets) for a private test bus: plain
// sessions, one always-unlocked collection behind the alias "default", items kept in
// memory. Enough for libsecret's password calls. Connects to address, owns the name,
// writes one byte to readyFd, then serves until the process is killed; returns only on
// failure. Meant to run in a forked child.
int RunFakeSecretService(const std::string& address, int readyFd);

}  // namespace velkor::settings::testing
