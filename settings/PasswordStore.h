// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

// Where the password is kept at rest when the desktop offers a secret store. Account
// names and passwords are GBK, as in Settings. No implementation logs or shows a
// password.
namespace velkor::settings {

class PasswordStore {
 public:
  virtual ~PasswordStore() = default;

  // Whether a store answers now. Quick, and quiet when there is none.
  [[nodiscard]] virtual bool Available() = 0;
  // The password kept for account, if any.
  [[nodiscard]] virtual std::optional<std::string> Lookup(const std::string& account) = 0;
  // Keeps password for account, replacing an earlier one; false when the store did not
  // take it.
  [[nodiscard]] virtual bool Store(const std::string& account, const std::string& password) = 0;
};

// Which entries a secret store keeps: the account password, or another kind of secret
// under a schema of its own, so that the two kinds never meet.
struct SecretStoreNames {
  std::string schema = "org.velkor.TaskGrabber";
  std::string labelPrefix = "Velkor task grabber password for ";  // the keyring shows it, followed by the account
};

// The system's secret store: the desktop's Secret Service through libsecret on Linux
// (settings/SecretServicePasswordStore.h), the Credential Manager on Windows
// (settings/CredentialManagerPasswordStore.h). A call that reaches the store is bounded
// by timeout where the store can hang.
[[nodiscard]] std::unique_ptr<PasswordStore> MakeSystemPasswordStore(
    std::chrono::milliseconds timeout = std::chrono::seconds(5), SecretStoreNames names = {});

// A store in memory, for tests and for runs that must not touch the desktop's store.
class MemoryPasswordStore final : public PasswordStore {
 public:
  explicit MemoryPasswordStore(bool available = true) : m_available(available) {}

  bool Available() override { return m_available; }
  std::optional<std::string> Lookup(const std::string& account) override;
  bool Store(const std::string& account, const std::string& password) override;

  void SetAvailable(bool available) { m_available = available; }
  // An available store that refuses to store (a locked keyring whose prompt was dismissed).
  void SetRefusesStore(bool refuses) { m_refusesStore = refuses; }
  [[nodiscard]] const std::map<std::string, std::string>& entries() const { return m_entries; }

 private:
  bool m_available;
  bool m_refusesStore = false;
  std::map<std::string, std::string> m_entries;
};

}  // namespace velkor::settings
