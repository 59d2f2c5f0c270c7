// SPDX-License-Identifier: MIT
#pragma once

#include "settings/PasswordStore.h"

namespace velkor::settings {

// The Windows Credential Manager (CredWriteW/CredReadW), the user's own store, which
// Windows keeps encrypted for the user's logon. One generic credential per account, named
// "<names.schema>/<account>" (the account in UTF-8 inside the program, UTF-16 in the
// store); the secret is kept as UTF-8, as on Linux. The store is always there for a
// logged-on user; a call never waits on a prompt.
class CredentialManagerPasswordStore final : public PasswordStore {
 public:
  explicit CredentialManagerPasswordStore(SecretStoreNames names = {});

  bool Available() override;
  std::optional<std::string> Lookup(const std::string& account) override;
  bool Store(const std::string& account, const std::string& password) override;

  // Removes the account's entry; for tests, which leave no entry behind.
  bool Remove(const std::string& account);

 private:
  SecretStoreNames m_names;
};

}  // namespace velkor::settings
