// SPDX-License-Identifier: MIT
#pragma once

#include "settings/PasswordStore.h"

namespace velkor::settings {

// The desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC...) through libsecret.
// Schema names.schema (the account password's by default) with the attribute "user" = the
// account (in UTF-8).
// Without a D-Bus session bus, or with one where no Secret Service is running or
// activatable, every call fails at once: it never starts a bus (no X11 autolaunch). A
// call that does reach the service is cancelled after timeout, so an unanswered unlock
// prompt or a hung service cannot hold the window for long.
class SecretServicePasswordStore final : public PasswordStore {
 public:
  explicit SecretServicePasswordStore(std::chrono::milliseconds timeout = std::chrono::seconds(5),
                                      SecretStoreNames names = {});

  bool Available() override;
  std::optional<std::string> Lookup(const std::string& account) override;
  bool Store(const std::string& account, const std::string& password) override;

 private:
  std::chrono::milliseconds m_timeout;
  SecretStoreNames m_names;
};

}  // namespace velkor::settings
