// SPDX-License-Identifier: MIT
// The Credential Manager as the password store on Windows, under the test's own names
// (removed at the end), so that no entry of the program's own is touched.
#include "settings/CredentialManagerPasswordStore.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "GbkLiterals.h"

namespace velkor::settings {
namespace {

using testing::G;

SecretStoreNames TestNames() {
  return {"org.velkor.TaskGrabber.Test" + std::to_string(GetCurrentProcessId()), "Velkor test password for "};
}

TEST(CredentialManagerPasswordStore, KeepsAndFindsPasswordsOfChineseAccounts) {
  CredentialManagerPasswordStore store(TestNames());
  ASSERT_TRUE(store.Available());
  EXPECT_EQ(store.Lookup(G("张三")), std::nullopt);
  ASSERT_TRUE(store.Store(G("张三"), G("密码 123")));
  ASSERT_TRUE(store.Store("li4", "first"));
  ASSERT_TRUE(store.Store("li4", "second"));  // replaces
  EXPECT_EQ(store.Lookup(G("张三")), G("密码 123"));
  EXPECT_EQ(store.Lookup("li4"), "second");
  EXPECT_EQ(store.Lookup("wang5"), std::nullopt);
  // Another kind of secret, under a schema of its own, never meets the password.
  CredentialManagerPasswordStore other({TestNames().schema + ".Notify", "other: "});
  EXPECT_EQ(other.Lookup("li4"), std::nullopt);
  EXPECT_TRUE(store.Remove(G("张三")));
  EXPECT_TRUE(store.Remove("li4"));
  EXPECT_EQ(store.Lookup("li4"), std::nullopt);
}

TEST(CredentialManagerPasswordStore, WhatCannotComeBackAsTypedIsNotKept) {
  CredentialManagerPasswordStore store(TestNames());
  EXPECT_FALSE(store.Store("", "secret"));                // no account
  EXPECT_FALSE(store.Store("li4", std::string("\x81")));  // half a GBK character
  EXPECT_EQ(store.Lookup("li4"), std::nullopt);
}

}  // namespace
}  // namespace velkor::settings
