// SPDX-License-Identifier: MIT
#include "PasswordStore.h"

namespace velkor::settings {

// An unavailable store finds nothing, even for accounts it still holds; otherwise the copy kept
// for the account comes back.
std::optional<std::string> MemoryPasswordStore::Lookup(const std::string& account) {
  if (!m_available) return std::nullopt;
  const auto it = m_entries.find(account);
  if (it == m_entries.end()) return std::nullopt;
  return it->second;
}

// Unavailable or refusing, it leaves earlier entries untouched; otherwise the account's entry is
// created or overwritten.
bool MemoryPasswordStore::Store(const std::string& account, const std::string& password) {
  if (!m_available || m_refusesStore) return false;
  m_entries[account] = password;
  return true;
}

}  // namespace velkor::settings
