// SPDX-License-Identifier: MIT
#include "settings/CredentialManagerPasswordStore.h"

// windows.h first: wincred.h needs its types.
#include <windows.h>

#include <wincred.h>

#include <string>
#include <utility>

#include "system/WideText.h"
#include "system/WipeMemory.h"
#include "text/Encoding.h"

namespace velkor::settings {
namespace {

// A GBK text that does not come back the same from UTF-8 cannot be kept faithfully, so
// it is not kept at all (as with the Secret Service).
std::optional<std::string> ToUtf8Faithfully(const std::string& gbk) {
  // The text is kept only if GBK to UTF-8 and back to GBK gives the same bytes.
  std::string utf8 = text::GbkToUtf8(gbk);
  std::string back = text::Utf8ToGbk(utf8);
  const bool same = back == gbk;
  // The round-trip copy may hold a password, so it is wiped before it is dropped.
  system::WipeString(back);
  if (!same) {
    system::WipeString(utf8);
    return std::nullopt;
  }
  return utf8;
}

}  // namespace

CredentialManagerPasswordStore::CredentialManagerPasswordStore(SecretStoreNames names) : m_names(std::move(names)) {}

bool CredentialManagerPasswordStore::Available() { return true; }

std::optional<std::string> CredentialManagerPasswordStore::Lookup(const std::string& account) {
  const std::optional<std::string> user = ToUtf8Faithfully(account);
  // An empty or unfaithful account gives nothing without reaching the store.
  if (account.empty() || !user) return std::nullopt;
  // The target is "<schema>/<account in UTF-8>". Store and Remove build the same name, so all
  // three address one entry.
  const std::wstring target = system::WideFromUtf8(m_names.schema + "/" + *user);
  CREDENTIALW* found = nullptr;
  // Any failure of CredReadW, including no entry, reads as nothing.
  if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &found)) return std::nullopt;
  // The blob is copied as raw bytes, then zeroed in the system's buffer before CredFree releases
  // it.
  std::string utf8(reinterpret_cast<const char*>(found->CredentialBlob), found->CredentialBlobSize);
  SecureZeroMemory(found->CredentialBlob, found->CredentialBlobSize);
  CredFree(found);
  // The caller gets GBK back, and the intermediate UTF-8 copy is wiped.
  std::string password = text::Utf8ToGbk(utf8);
  system::WipeString(utf8);
  return password;
}

bool CredentialManagerPasswordStore::Store(const std::string& account, const std::string& password) {
  const std::optional<std::string> user = ToUtf8Faithfully(account);
  std::optional<std::string> secret = ToUtf8Faithfully(password);
  // An unfaithful password stores nothing and returns false. ToUtf8Faithfully has already wiped
  // its own copies.
  if (!secret) return false;
  // The limit applies to the UTF-8 bytes, which is the size actually stored.
  if (account.empty() || !user || secret->size() > CRED_MAX_CREDENTIAL_BLOB_SIZE) {
    system::WipeString(*secret);
    return false;
  }
  std::wstring target = system::WideFromUtf8(m_names.schema + "/" + *user);
  std::wstring userName = system::WideFromUtf8(*user);
  std::wstring comment = system::WideFromUtf8(m_names.labelPrefix + *user);
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  // These fields point into the local wide strings and the secret, which stay alive until
  // CredWriteW returns.
  credential.TargetName = target.data();
  credential.Comment = comment.data();
  credential.UserName = userName.data();
  credential.CredentialBlobSize = static_cast<DWORD>(secret->size());
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(secret->data());
  // Kept on this computer for this user, not carried to others with a roaming profile.
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  const bool stored = CredWriteW(&credential, 0) != FALSE;
  // The UTF-8 secret is wiped whether or not the write succeeded.
  system::WipeString(*secret);
  return stored;
}

bool CredentialManagerPasswordStore::Remove(const std::string& account) {
  const std::optional<std::string> user = ToUtf8Faithfully(account);
  // An account that does not survive the round trip cannot name an entry, so the result is false.
  // Otherwise the result is whether CredDeleteW succeeded.
  if (!user) return false;
  const std::wstring target = system::WideFromUtf8(m_names.schema + "/" + *user);
  return CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) != FALSE;
}

// This returns the Credential Manager store built with the given names.
std::unique_ptr<PasswordStore> MakeSystemPasswordStore(std::chrono::milliseconds, SecretStoreNames names) {
  return std::make_unique<CredentialManagerPasswordStore>(std::move(names));
}

}  // namespace velkor::settings
