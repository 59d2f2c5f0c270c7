// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace velkor::testing {

// Runs body in a forked child that has no right to ignore file modes (root drops to the
// user nobody), so that a read-only directory is read-only. Returns body's result (0..125)
// as the child's exit status, or kCannotDropPrivileges. The directories body works in
// must be reachable for nobody (mode 0755 on a TempDir).
inline constexpr int kCannotDropPrivileges = 126;
[[nodiscard]] int RunUnprivileged(const std::function<int()>& body);

}  // namespace velkor::testing
