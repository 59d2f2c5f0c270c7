// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

namespace velkor::system {

// Overwrites memory that held a secret, in a way the compiler may not leave out
// (explicit_bzero on Linux, SecureZeroMemory on Windows).
void WipeMemory(void* data, std::size_t size);

inline void WipeString(std::string& secret) { WipeMemory(secret.data(), secret.size()); }

}  // namespace velkor::system
