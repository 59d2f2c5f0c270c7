// SPDX-License-Identifier: MIT
#include "notify/NotifySettings.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "settings/SecretServicePasswordStore.h"
#include "settings/SettingsFile.h"
#include "support/PrivateBus.h"
#include "support/TempDir.h"
#include "tests/settings/FakeSecretService.h"
#include "text/Encoding.h"

namespace velkor::notify {
namespace {

using namespace std::chrono_literals;
using settings::MemoryPasswordStore;
using text::Utf8ToGbk;

// Binary mode keeps GBK bytes and CRLF exactly as written.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The temporary stream is flushed and closed at the end of the statement, before the file is read.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every field differs from its default, including non-ASCII text in the URL and the password, so a
// round trip cannot pass by falling back to defaults.
NotifySettings Full() {
  NotifySettings s;
  s.webhookUrl = "https://ntfy.sh/velkor-抢单";
  s.webhookHeader = "Authorization: Bearer tk-123";
  s.mailServer = "smtps://smtp.example.com:465";
  s.mailUser = "me@example.com";
  s.mailPassword = "pa55-维柯";
  s.mailRecipients = "phone@example.org, desk@example.net";
  s.desktop = true;
  s.unreachableMinutes = 7;
  return s;
}

// Each test gets its own TempDir, so File() never starts with an earlier test's file.
class NotifySettingsTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return m_dir.path() / "Configuration.dll"; }
  testing::TempDir m_dir;
};

TEST_F(NotifySettingsTest, WithoutAStoreEverythingComesBackFromTheFileKeptPrivate) {
  // A store built with false leads the save to keep the secrets in the file, which secretsInFile
  // confirms.
  MemoryPasswordStore none(false);
  const NotifySaveResult saved = SaveNotifySettings(File(), Full(), none);
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_TRUE(saved.secretsInFile);
  // Loading without a store and with this store gives the same result.
  EXPECT_EQ(LoadNotifySettings(File()), Full());
  EXPECT_EQ(LoadNotifySettings(File(), none), Full());
  struct stat st {};
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  // Only the owner may read and write, because the secrets are in the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The exact bytes: GBK, CRLF, a section header, a fixed key order, and 真 written for true.
  EXPECT_EQ(ReadBytes(File()), Utf8ToGbk("[通知]\r\n"
                                         "Webhook=https://ntfy.sh/velkor-抢单\r\n"
                                         "Webhook头=Authorization: Bearer tk-123\r\n"
                                         "邮件服务器=smtps://smtp.example.com:465\r\n"
                                         "邮件用户=me@example.com\r\n"
                                         "邮件密码=pa55-维柯\r\n"
                                         "邮件收件人=phone@example.org, desk@example.net\r\n"
                                         "桌面通知=真\r\n"
                                         "失联分钟=7\r\n"));
}

TEST_F(NotifySettingsTest, WithAStoreTheSecretsNeverReachTheFile) {
  MemoryPasswordStore store;
  // The default store accepts the secrets, so none reach the file.
  const NotifySaveResult saved = SaveNotifySettings(File(), Full(), store);
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_FALSE(saved.secretsInFile);
  const std::string bytes = ReadBytes(File());
  EXPECT_EQ(bytes.find("tk-123"), std::string::npos);
  EXPECT_EQ(bytes.find("pa55"), std::string::npos);
  // The secret keys stay in the file with empty values.
  EXPECT_NE(bytes.find(Utf8ToGbk("Webhook头=\r\n")), std::string::npos);
  EXPECT_NE(bytes.find(Utf8ToGbk("邮件密码=\r\n")), std::string::npos);
  // The store is keyed by GBK names. The ASCII header is unchanged, while the password is stored
  // as GBK.
  EXPECT_EQ(store.entries().at(Utf8ToGbk("Webhook头")), "Authorization: Bearer tk-123");
  EXPECT_EQ(store.entries().at(Utf8ToGbk("邮件密码")), Utf8ToGbk("pa55-维柯"));
  EXPECT_EQ(LoadNotifySettings(File(), store), Full());
  NotifySettings withoutSecrets = Full();
  withoutSecrets.webhookHeader.clear();
  withoutSecrets.mailPassword.clear();
  // Without the store, the secrets load as empty.
  EXPECT_EQ(LoadNotifySettings(File()), withoutSecrets);
}

TEST_F(NotifySettingsTest, AStoreThatRefusesLeavesTheSecretsInTheFile) {
  MemoryPasswordStore store;
  // When the store refuses, the save still succeeds and falls back to writing the secrets into the
  // file.
  store.SetRefusesStore(true);
  const NotifySaveResult saved = SaveNotifySettings(File(), Full(), store);
  ASSERT_TRUE(saved.ok);
  EXPECT_TRUE(saved.secretsInFile);
  EXPECT_EQ(LoadNotifySettings(File()), Full());
}

// The account's own section stays byte for byte; a file without the section loads as before.
TEST_F(NotifySettingsTest, TheAccountSettingsAreNeverTouched) {
  // The account settings are written first, so they form the prefix whose bytes must survive.
  settings::Settings account;
  account.userName = Utf8ToGbk("张三");
  account.password = "pw";
  account.takerAccount = "taker";
  account.depositMin = "1";
  account.depositMax = "9";
  account.zones = {true, false, true, false};
  account.publisherBlacklist = Utf8ToGbk("李四,王五");
  ASSERT_TRUE(settings::SaveSettings(File(), account).written);
  const std::string before = ReadBytes(File());

  // A file without the notification section loads the defaults, whose minutes value is 5.
  EXPECT_EQ(LoadNotifySettings(File()), NotifySettings{});
  EXPECT_EQ(LoadNotifySettings(File()).unreachableMinutes, 5);

  MemoryPasswordStore none(false);
  // Saving twice checks that the second save replaces the keys instead of appending them again.
  ASSERT_TRUE(SaveNotifySettings(File(), Full(), none).ok);
  NotifySettings changed = Full();
  changed.webhookUrl = "http://127.0.0.1:9/x";
  changed.desktop = false;
  ASSERT_TRUE(SaveNotifySettings(File(), changed, none).ok);
  const std::string after = ReadBytes(File());
  // The earlier bytes remain as a prefix: the notification section is added after the account
  // section.
  ASSERT_TRUE(after.starts_with(before)) << "the section 保存配置 changed";
  const std::string added = after.substr(before.size());
  EXPECT_TRUE(added.starts_with(Utf8ToGbk("[通知]\r\nWebhook=http://127.0.0.1:9/x\r\n")));
  // Nothing of the first URL may remain after the second save.
  EXPECT_EQ(added.find("ntfy"), std::string::npos) << "a key was added twice instead of replaced";
  EXPECT_EQ(LoadNotifySettings(File()), changed);
  const settings::Settings reloaded = settings::LoadSettings(File());
  EXPECT_EQ(reloaded.userName, account.userName);
  EXPECT_EQ(reloaded.zones, account.zones);
  EXPECT_EQ(reloaded.publisherBlacklist, account.publisherBlacklist);
}

// Hand-written values load as follows: a lowercase key still matches, quotes are stripped, 1 is
// not true, and abc falls back to 5. LF line ends also load, and 12分钟 reads its leading 12.
TEST_F(NotifySettingsTest, HandWrittenValuesReadAsTheProgramWritesThem) {
  WriteBytes(File(), Utf8ToGbk("[通知]\r\n"
                               "webhook=\"http://127.0.0.1/q\"\r\n"
                               "桌面通知=1\r\n"
                               "失联分钟=abc\r\n"));
  NotifySettings s = LoadNotifySettings(File());
  EXPECT_EQ(s.webhookUrl, "http://127.0.0.1/q");
  EXPECT_FALSE(s.desktop) << "only 真 is true";
  EXPECT_EQ(s.unreachableMinutes, 5);
  WriteBytes(File(), Utf8ToGbk("[通知]\n失联分钟=12分钟\n桌面通知=真\n"));
  s = LoadNotifySettings(File());
  EXPECT_EQ(s.unreachableMinutes, 12);
  EXPECT_TRUE(s.desktop);
}

// name labels a failure, change alters a copy of Full(), and field is the prefix the error must
// start with.
struct Refusal {
  const char* name;
  void (*change)(NotifySettings&);
  const char* field;
};

TEST_F(NotifySettingsTest, ValuesTheFileCannotHoldOrThatCannotWorkAreRefusedNamingTheField) {
  const Refusal cases[] = {
      {"line break in the URL", [](NotifySettings& s) { s.webhookUrl += "\r\nx=1"; }, "「Webhook」"},
      {"line break in the header", [](NotifySettings& s) { s.webhookHeader = "A: b\nHost: evil"; }, "「Webhook头」"},
      {"line break in the password", [](NotifySettings& s) { s.mailPassword = "a\rb"; }, "「邮件密码」"},
      {"emoji in the user", [](NotifySettings& s) { s.mailUser = "me😀@example.com"; }, "「邮件用户」"},
      {"Korean in the recipients", [](NotifySettings& s) { s.mailRecipients = "한@example.com"; }, "「邮件收件人」"},
      {"ftp webhook", [](NotifySettings& s) { s.webhookUrl = "ftp://example.com/"; }, "「Webhook」"},
      {"header without colon", [](NotifySettings& s) { s.webhookHeader = "token"; }, "「Webhook头」"},
      {"http mail server", [](NotifySettings& s) { s.mailServer = "http://smtp.example.com"; }, "「邮件服务器」"},
      {"no recipient", [](NotifySettings& s) { s.mailRecipients = " , "; }, "「邮件收件人」"},
      {"bad recipient", [](NotifySettings& s) { s.mailRecipients = "a@b, nobody"; }, "「邮件收件人」"},
      {"zero minutes", [](NotifySettings& s) { s.unreachableMinutes = 0; }, "「失联分钟」"},
      {"a day and more", [](NotifySettings& s) { s.unreachableMinutes = 1441; }, "「失联分钟」"},
  };
  // One store serves every case. It must stay empty, showing that a refusal stops the save before
  // any secret is stored.
  MemoryPasswordStore store;
  for (const Refusal& c : cases) {
    NotifySettings s = Full();
    c.change(s);
    const NotifySaveResult saved = SaveNotifySettings(File(), s, store);
    EXPECT_FALSE(saved.ok) << c.name;
    EXPECT_TRUE(saved.error.starts_with(c.field)) << c.name << ": " << saved.error;
    // A refused save creates no file.
    EXPECT_FALSE(std::filesystem::exists(File())) << c.name;
    EXPECT_TRUE(store.entries().empty()) << c.name;
  }
  // Default settings have no mail server, so a bad recipient list goes unchecked and nullopt means
  // no refusal.
  NotifySettings mailOff;
  mailOff.mailRecipients = "not checked without a server";
  EXPECT_EQ(CheckNotifySettings(mailOff), std::nullopt);
}

// The whole road through libsecret to a Secret Service on a private bus, in a child
// process whose environment names only that bus.
TEST_F(NotifySettingsTest, TheDesktopSecretStoreKeepsTheSecretsApartFromTheAccountPassword) {
  // Skips when no dbus-daemon is available to run a private bus.
  if (!velkor::testing::PrivateBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
  const velkor::testing::PrivateBus bus(m_dir.path());
  ASSERT_TRUE(bus.started());
  const std::string address = bus.address();
  // The service child writes one byte into this pipe once it is serving.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The child leaves through _exit, so it never returns into the test framework.
  const pid_t service = ::fork();
  if (service == 0) {
    ::close(ready[0]);
    ::_exit(settings::testing::RunFakeSecretService(address, ready[1]));
  }
  ::close(ready[1]);
  pollfd wait{ready[0], POLLIN, 0};
  char byte = 0;
  // Waits up to 5000ms. The service counts as serving only if a byte was actually read.
  const bool serving = ::poll(&wait, 1, 5000) == 1 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  ASSERT_TRUE(serving);

  // The environment is changed only inside this child, so the test process keeps its own bus. Each
  // failed check exits with its own code from 10 to 14, so the status shows which check failed.
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    const std::unique_ptr<settings::PasswordStore> store = MakeNotifySecretStore();
    const NotifySaveResult saved = SaveNotifySettings(File(), Full(), *store);
    if (!saved.ok || saved.secretsInFile) ::_exit(10);
    const std::string bytes = ReadBytes(File());
    if (bytes.find("tk-123") != std::string::npos || bytes.find("pa55") != std::string::npos) ::_exit(11);
    if (LoadNotifySettings(File(), *store) != Full()) ::_exit(12);
    // The account password's store holds nothing of them under the same names.
    settings::SecretServicePasswordStore accounts(std::chrono::seconds(5));
    // The account password store must find nothing under the same names.
    if (accounts.Lookup(Utf8ToGbk("Webhook头")).has_value()) ::_exit(13);
    if (accounts.Lookup(Utf8ToGbk("邮件密码")).has_value()) ::_exit(14);
    ::_exit(0);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  // Polls every 5ms for the child to exit. After 15s the child is killed, so a hung store call
  // cannot hang the test.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  ::kill(service, SIGTERM);
  // Reaps the service child after SIGTERM.
  int serviceStatus = 0;
  ::waitpid(service, &serviceStatus, 0);
  // A child killed at the deadline has not exited normally, so this assertion fails.
  ASSERT_TRUE(WIFEXITED(status)) << "the child did not end";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace velkor::notify
