// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

// Windows only: what mode 0600 is on Linux. A security descriptor whose DACL grants the
// process's user full access and nobody else anything, protected from inherited entries
// (the folder's "Users: read" must not reach a file that holds a password).
namespace velkor::system {

class OwnerOnlyAccess {
 public:
  OwnerOnlyAccess();
  ~OwnerOnlyAccess();
  OwnerOnlyAccess(const OwnerOnlyAccess&) = delete;
  OwnerOnlyAccess& operator=(const OwnerOnlyAccess&) = delete;

  // nullptr when the descriptor could not be made (error() says why).
  [[nodiscard]] SECURITY_ATTRIBUTES* attributes() { return m_descriptor != nullptr ? &m_attributes : nullptr; }
  [[nodiscard]] DWORD error() const { return m_error; }

 private:
  PSECURITY_DESCRIPTOR m_descriptor = nullptr;
  SECURITY_ATTRIBUTES m_attributes{};
  DWORD m_error = 0;
};

}  // namespace velkor::system
