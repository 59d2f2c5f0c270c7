// SPDX-License-Identifier: MIT
#include "cli/SettingsCommand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "settings/IniFile.h"
#include "settings/PasswordStore.h"
#include "settings/ProxySettings.h"
#include "settings/SettingsFile.h"
#include "support/TempDir.h"
#include "text/Encoding.h"

namespace velkor::cli {
namespace {

namespace fs = std::filesystem;
using settings::Settings;

std::string G(std::string_view utf8) { return text::Utf8ToGbk(utf8); }

std::string ReadBytes(const fs::path& file) {
  const settings::ReadResult read = settings::ReadWholeFile(file);
  return read.bytes;
}

// The record of the desktop program's window, filled in as a user would.
Settings FilledIn() {
  Settings s;
  s.userName = G("张三");
  s.password = G("旧密码");
  s.shopArea = 1;
  s.takerAccount = G("买家一号");
  s.depositMin = "1";
  s.depositMax = "500";
  s.targetCount = "5";
  s.zones = {true, false, true, false};
  s.perPublisherLimit = "3";
  s.autoFilter = true;
  s.confirmPayment = true;
  s.praiseNowText = true;
  s.soundPath = "/home/a/ring.wav";
  s.publisherBlacklist = G("王五,赵六");
  return s;
}

class SettingsCommandTest : public ::testing::Test {
 protected:
  int Run(const std::vector<std::string>& arguments, const std::string& input = "") {
    m_in.str(input);
    m_in.clear();
    m_out.str("");
    m_err.str("");
    const SettingsCommandContext context{m_runDirectory, m_store, m_in, m_terminal, m_out, m_err, m_user,
                                         &m_proxyStore};
    return RunSettingsCommand(arguments, context);
  }

  [[nodiscard]] std::string Advanced(const char* key) const {
    return text::GbkToUtf8(settings::IniFile::Load(File()).Read(G("高级"), G(key)));
  }

  [[nodiscard]] fs::path File() const { return m_runDirectory / "Configuration.dll"; }

  // A file as the desktop's "保存配置" leaves it.
  void SaveFromTheDesktop(const Settings& values) {
    ASSERT_TRUE(settings::SaveSettings(File(), values, m_store).written);
  }

  velkor::testing::TempDir m_dir;
  fs::path m_runDirectory = m_dir.path();
  settings::MemoryPasswordStore m_store{false};
  settings::MemoryPasswordStore m_proxyStore{false};
  std::istringstream m_in;
  std::ostringstream m_out;
  std::ostringstream m_err;
  int m_terminal = -1;
  uid_t m_user = ::geteuid();
};

// A single password run creates the file from nothing. The saved record must then match both
// LoadSettings and the bytes SaveSettings writes for the same record.
TEST_F(SettingsCommandTest, EveryKeyGoesIntoTheFileTheDesktopProgramReads) {
  // With --stdin the password comes from the input "密码一\n" rather than a prompt. The truth values
  // mix Chinese, English, upper-case and digit spellings, and 店铺 is given by name rather than by
  // number.
  const int status = Run({"password",
                          "--stdin",
                          "用户名=张三",
                          "小号=买家一号",
                          "店铺=拍拍互动区",
                          "担保金大于=1",
                          "担保金小于=500",
                          "要抢任务数=5",
                          "收货区0=真",
                          "收货区1=false",
                          "收货区2=YES",
                          "收货区3=0",
                          "次数=3",
                          "自动过滤=1",
                          "任务提示=no",
                          "确认支付=真",
                          "马上带字好评=true",
                          "马上不带字好评=假",
                          "一天后带字好评=yes",
                          "二天后带字好评=0",
                          "三天后带字好评=真",
                          "提示音路径=/声音/叮.wav",
                          "过滤内容=王五,赵六"},
                         "密码一\n");
  // A failed status prints whatever the command wrote to standard error, so the reason for the
  // refusal shows in the test log.
  ASSERT_EQ(status, kSettingsDone) << m_err.str();
  Settings expected;
  expected.userName = G("张三");
  expected.password = G("密码一");
  // The shop named in the arguments maps to index 2, the same index
  // TheShopAreaIsGivenByNumberOrByName expects for that name.
  expected.shopArea = 2;
  expected.takerAccount = G("买家一号");
  expected.depositMin = "1";
  expected.depositMax = "500";
  expected.targetCount = "5";
  // 收货区0=真 and 收货区2=YES give true, while 收货区1=false and 收货区3=0 give false.
  expected.zones = {true, false, true, false};
  expected.perPublisherLimit = "3";
  expected.autoFilter = true;
  expected.confirmPayment = true;
  expected.praiseNowText = true;
  // Only the praise keys given a true spelling are set here. 任务提示=no and 马上不带字好评=假 leave
  // soundAlert and the other flags at the default false of Settings.
  expected.praiseDay1Text = true;
  expected.praiseDay3Text = true;
  expected.soundPath = G("/声音/叮.wav");
  expected.publisherBlacklist = G("王五,赵六");
  // With no store passed, LoadSettings takes the password from the file. The comparison covers
  // every field of the record at once.
  EXPECT_EQ(settings::LoadSettings(File()), expected);

  // Byte for byte what "保存配置" writes for the same record.
  velkor::testing::TempDir other;
  // The reference file is saved without a password store into a second directory, so its 密码 key
  // holds the password just as the command's file must.
  ASSERT_TRUE(settings::SaveSettings(other.path() / "Configuration.dll", expected).written);
  // Comparing raw bytes also catches differences in key order, line ends or encoding that a
  // field-by-field load would hide.
  EXPECT_EQ(ReadBytes(File()), ReadBytes(other.path() / "Configuration.dll"));
  struct stat st {};
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  // Only the permission bits are checked, and they must be owner read and write only, because the
  // file here holds the password.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(m_out.str().find("保存配置成功！"), std::string::npos);
}

// Keys not named on the command line keep the values the desktop saved.
TEST_F(SettingsCommandTest, SetChangesOnlyTheKeysItNames) {
  SaveFromTheDesktop(FilledIn());
  // An empty 过滤内容 clears the blacklist rather than being refused, and the non-numeric 要抢任务数 is
  // accepted as text.
  ASSERT_EQ(Run({"set", "店铺=3", "过滤内容=", "收货区3=真", "要抢任务数=12abc"}), kSettingsDone) << m_err.str();
  Settings expected = FilledIn();
  expected.shopArea = 3;
  expected.publisherBlacklist = "";
  expected.zones[3] = true;
  expected.targetCount = "12abc";  // kept as typed, as the window keeps it
  EXPECT_EQ(settings::LoadSettings(File()), expected);
  EXPECT_EQ(m_err.str(), "");
  // Standard output must be exactly two lines: the success message and the file's path, with
  // nothing else.
  EXPECT_EQ(m_out.str(), "保存配置成功！\n配置文件：" + File().string() + "\n");
}

TEST_F(SettingsCommandTest, TruthValuesTakeTheirUsualSpellings) {
  SaveFromTheDesktop(FilledIn());
  const struct {
    const char* value;
    bool checked;
  } cases[] = {{"真", true},  {"假", false}, {"true", true}, {"FALSE", false}, {"Yes", true},
               {"no", false}, {"1", true},   {"0", false},   {"TRUE", true}};
  for (const auto& c : cases) {
    // Each pass sets 任务提示, which is soundAlert, and 收货区1 to the same spelling. Each pass reloads
    // the file, so every case is checked against what was actually written.
    ASSERT_EQ(Run({"set", std::string("任务提示=") + c.value, std::string("收货区1=") + c.value}), kSettingsDone)
        << c.value << ": " << m_err.str();
    const Settings loaded = settings::LoadSettings(File());
    EXPECT_EQ(loaded.soundAlert, c.checked) << c.value;
    EXPECT_EQ(loaded.zones[1], c.checked) << c.value;
  }
}

TEST_F(SettingsCommandTest, TheShopAreaIsGivenByNumberOrByName) {
  SaveFromTheDesktop(FilledIn());
  const struct {
    const char* value;
    int index;
  } cases[] = {{"淘宝互动区", 1}, {"拍拍互动区", 2}, {"百度互动区", 3}, {"选择店铺", 0},
               {"3", 3},          {"1", 1},          {"0", 0},          {"2", 2}};
  for (const auto& c : cases) {
    ASSERT_EQ(Run({"set", std::string("店铺=") + c.value}), kSettingsDone) << c.value << ": " << m_err.str();
    EXPECT_EQ(settings::LoadSettings(File()).shopArea, c.index) << c.value;
  }
}

// What show prints is the file line by line, in its order, in UTF-8, but the password.
TEST_F(SettingsCommandTest, ShowPrintsTheFileInItsOrderWithThePasswordMasked) {
  SaveFromTheDesktop(FilledIn());
  ASSERT_EQ(Run({"show"}), kSettingsDone);
  EXPECT_EQ(m_err.str(), "");

  // The expected output is built from the saved file itself, converted to UTF-8, so the test
  // follows whatever key order SaveSettings writes.
  std::istringstream file(text::GbkToUtf8(ReadBytes(File())));
  std::string line;
  std::getline(file, line);
  // The file's first line is its section header, ending in CR because the file uses CRLF line
  // ends. Show does not print this header.
  EXPECT_EQ(line, "[保存配置]\r");
  std::string expected;
  while (std::getline(file, line)) {
    // Each remaining line still ends in CR after getline splits on LF, and show prints LF-only
    // lines.
    line.pop_back();  // CR
    // rfind with position 0 is a prefix test. Only a line that begins with 密码= is replaced by the
    // mask.
    expected += (line.rfind("密码=", 0) == 0 ? std::string("密码=(已保存)") : line) + "\n";
  }
  EXPECT_EQ(m_out.str(), expected);
  EXPECT_EQ(m_out.str().find("旧密码"), std::string::npos);
  // There are 22 key lines: four account keys, three deposit and count keys, four zones, 次数, three
  // switches, five praise keys, the sound path and the blacklist. No proxy lines appear because no
  // proxy is set.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 22);
  EXPECT_NE(m_out.str().find("用户名=张三\n密码=(已保存)\n店铺=1\n小号=买家一号\n"), std::string::npos) << m_out.str();
  // FilledIn sets zones to true, false, true, which show prints as 真, 假, 真.
  EXPECT_NE(m_out.str().find("收货区0=真\n收货区1=假\n收货区2=真\n"), std::string::npos) << m_out.str();
}

TEST_F(SettingsCommandTest, ShowSaysWhenThereIsNoFileAndNoPassword) {
  ASSERT_EQ(Run({"show"}), kSettingsDone);
  // With no file, show prints each key with its default, and the password as 未设置 rather than 已保存.
  EXPECT_NE(m_out.str().find("用户名=\n密码=(未设置)\n店铺=0\n"), std::string::npos) << m_out.str();
  EXPECT_NE(m_out.str().find("\n过滤内容=\n"), std::string::npos);
  // The missing file's path is reported on standard error, and show must not create the file.
  EXPECT_NE(m_err.str().find(File().string()), std::string::npos) << m_err.str();
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(SettingsCommandTest, ShowFindsAPasswordKeptInTheSecretStore) {
  m_store.SetAvailable(true);
  SaveFromTheDesktop(FilledIn());
  // With the store available, SaveSettings leaves the file's 密码 key empty, so any password show
  // finds can only have come from the store.
  ASSERT_EQ(settings::ReadProfileString(File(), settings::gbk::kSection, G("密码")), "");
  ASSERT_EQ(Run({"show"}), kSettingsDone);
  EXPECT_NE(m_out.str().find("\n密码=(已保存)\n"), std::string::npos) << m_out.str();
  // Once the store is unavailable, the same file shows 未设置, since the file itself holds no
  // password.
  m_store.SetAvailable(false);
  ASSERT_EQ(Run({"show"}), kSettingsDone);
  EXPECT_NE(m_out.str().find("\n密码=(未设置)\n"), std::string::npos) << m_out.str();
}

TEST_F(SettingsCommandTest, ShowNeverSendsControlCharactersToTheTerminal) {
  Settings values = FilledIn();
  // The escape byte starts a terminal control sequence that show would otherwise pass straight to
  // the screen.
  values.publisherBlacklist = "a\x1b[2Jb";
  SaveFromTheDesktop(values);
  ASSERT_EQ(Run({"show"}), kSettingsDone);
  // Only the escape byte is replaced by '?'. The printable bytes after it are printed as they are.
  EXPECT_NE(m_out.str().find("\n过滤内容=a?[2Jb\n"), std::string::npos) << m_out.str();
}

// Each refusal: status 2, the reason on standard error, nothing on standard output, and
// the file exactly as it was.
TEST_F(SettingsCommandTest, RefusalsWriteNothing) {
  SaveFromTheDesktop(FilledIn());
  const std::string before = ReadBytes(File());
  // Each case gives the arguments and fragments that must all appear in the reason on standard
  // error.
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> reasons;
  } cases[] = {
      {{"set", "颜色=红"}, {"颜色", "用户名、店铺", "过滤内容"}},
      {{"set", "店铺=1", "颜色=红"}, {"颜色"}},
      {{"set", "收货区0=2"}, {"收货区0", "真 或 假"}},
      {{"set", "自动过滤=是"}, {"自动过滤", "“是”"}},
      {{"set", "店铺=4"}, {"店铺", "淘宝互动区"}},
      {{"set", "店铺=京东"}, {"店铺", "“京东”"}},
      {{"set", "店铺=-1"}, {"店铺"}},
      {{"set", "过滤内容=王五,😀"}, {"过滤内容", "😀", "GBK"}},
      {{"set", "小号=한국"}, {"小号", "한"}},
      {{"set", "用户名=\xFF"}, {"用户名", "UTF-8"}},
      {{"set", "过滤内容=a\nb"}, {"过滤内容", "换行"}},
      {{"set", "密码=x"}, {"settings password"}},
      {{"set", "店铺=1", "密码=x"}, {"settings password"}},
      {{"password", "--stdin", "密码=x"}, {"settings password"}},
      {{"set", "用户名="}, {"请添写你的用户名！"}},
      {{"set", "小号="}, {"您好的小号没有添写哟！"}},
      {{"set", "店铺"}, {"键=值"}},
      {{"set", "次数=1", "次数=2"}, {"次数", "两次"}},
      {{"set"}, {"用法"}},
      {{"show", "店铺=1"}, {"用法"}},
      {{"password", "--echo"}, {"--echo"}},
      {{"bogus"}, {"bogus", "用法"}},
      {{}, {"用法"}},
  };
  for (const auto& c : cases) {
    const std::string label = ::testing::PrintToString(c.arguments);
    // Every case gets a password on input, so a case that reached the password step would have one
    // to use. Each must still be refused before anything is written.
    EXPECT_EQ(Run(c.arguments, "新密码\n"), kSettingsRefused) << label;
    for (const std::string& reason : c.reasons) {
      EXPECT_NE(m_err.str().find(reason), std::string::npos) << label << " lacks " << reason << ": " << m_err.str();
    }
    EXPECT_EQ(m_out.str(), "") << label;
    // The file must be byte for byte what it was before each refused run.
    EXPECT_EQ(ReadBytes(File()), before) << label;
  }
}

TEST_F(SettingsCommandTest, AFirstSetWithoutAPasswordPointsToThePasswordCommand) {
  m_store.SetAvailable(true);
  // No password exists in the file or in the store, so even a first set with both required fields
  // cannot save.
  EXPECT_EQ(Run({"set", "用户名=alice", "小号=bob"}), kSettingsRefused);
  EXPECT_NE(m_err.str().find("请添写你的密码！"), std::string::npos) << m_err.str();
  // The hint gives the full password command, starting with the keys the user typed.
  EXPECT_NE(m_err.str().find("velkor-grab settings password 用户名="), std::string::npos) << m_err.str();
  EXPECT_FALSE(fs::exists(File()));
  // The store is still empty, so nothing was written to it either.
  EXPECT_TRUE(m_store.entries().empty());
}

TEST_F(SettingsCommandTest, AMissingRequiredFieldKeepsThePasswordOutOfTheStoreToo) {
  m_store.SetAvailable(true);
  // The password has been read, but the refusal for the missing 小号 comes before anything is
  // stored.
  EXPECT_EQ(Run({"password", "--stdin", "用户名=alice"}, "pw\n"), kSettingsRefused);
  EXPECT_NE(m_err.str().find("您好的小号没有添写哟！"), std::string::npos) << m_err.str();
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_TRUE(m_store.entries().empty());
}

TEST_F(SettingsCommandTest, TheDepositWarningsOfTheSaveGoToStandardErrorAndTheSaveGoesOn) {
  // Only the upper deposit bound is given. The save warns about the missing lower bound but still
  // completes.
  ASSERT_EQ(Run({"password", "--stdin", "用户名=alice", "小号=bob", "担保金小于=9"}, "pw\n"), kSettingsDone);
  // Standard error must hold exactly that one warning line.
  EXPECT_EQ(m_err.str(), "请设置担保金最小单位！\n");
  EXPECT_EQ(settings::LoadSettings(File()).depositMax, "9");
}

TEST_F(SettingsCommandTest, WithoutASecretStoreThePasswordGoesIntoTheFile) {
  // The input ends in CRLF, and the stored password must not keep the CR.
  ASSERT_EQ(Run({"password", "--stdin", "用户名=张三", "小号=bob"}, "密码一\r\n"), kSettingsDone) << m_err.str();
  EXPECT_EQ(settings::ReadProfileString(File(), settings::gbk::kSection, G("密码")), G("密码一"));
  EXPECT_NE(m_out.str().find("密码保存在配置文件Configuration.dll中"), std::string::npos) << m_out.str();
  // The password itself never appears on standard output or standard error.
  EXPECT_EQ((m_out.str() + m_err.str()).find("密码一"), std::string::npos);
}

TEST_F(SettingsCommandTest, AStoreThatRefusesLeavesThePasswordInTheFile) {
  m_store.SetAvailable(true);
  // A store that is available but refuses to store makes the command fall back to keeping the
  // password in the file.
  m_store.SetRefusesStore(true);
  ASSERT_EQ(Run({"password", "--stdin", "用户名=张三", "小号=bob"}, "pw\n"), kSettingsDone) << m_err.str();
  EXPECT_EQ(settings::ReadProfileString(File(), settings::gbk::kSection, G("密码")), "pw");
  EXPECT_NE(m_out.str().find("Configuration.dll"), std::string::npos) << m_out.str();
}

TEST_F(SettingsCommandTest, WithASecretStoreThePasswordGoesThereAndTheFileKeepsNone) {
  m_store.SetAvailable(true);
  SaveFromTheDesktop(FilledIn());
  // No keys are given, so the user name 张三 comes from the existing file and serves as the store's
  // lookup key.
  ASSERT_EQ(Run({"password", "--stdin"}, "新密码\n"), kSettingsDone) << m_err.str();
  EXPECT_EQ(m_store.Lookup(G("张三")), G("新密码"));
  EXPECT_EQ(settings::ReadProfileString(File(), settings::gbk::kSection, G("密码")), "");
  EXPECT_NE(m_out.str().find("密码保存在系统密钥环中"), std::string::npos) << m_out.str();
  Settings expected = FilledIn();
  expected.password = G("新密码");
  // Loading with the store fills in the password, and every other field stays as FilledIn saved
  // it.
  EXPECT_EQ(settings::LoadSettings(File(), m_store), expected);
}

TEST_F(SettingsCommandTest, APasswordGbkCannotHoldIsRefusedWithoutQuotingIt) {
  SaveFromTheDesktop(FilledIn());
  const std::string before = ReadBytes(File());
  EXPECT_EQ(Run({"password", "--stdin"}, "pw😀x\n"), kSettingsRefused);
  EXPECT_NE(m_err.str().find("密码"), std::string::npos);
  // This refusal names the field but, unlike the refusals for other fields, does not quote the
  // rejected character.
  EXPECT_EQ(m_err.str().find("😀"), std::string::npos) << m_err.str();
  EXPECT_EQ(ReadBytes(File()), before);
}

TEST_F(SettingsCommandTest, AnEmptyPasswordIsRefusedAsTheDesktopRefusesIt) {
  SaveFromTheDesktop(FilledIn());
  const std::string before = ReadBytes(File());
  // Both an input with no line at all and an empty line count as an empty password.
  for (const std::string input : {"", "\n"}) {
    EXPECT_EQ(Run({"password", "--stdin"}, input), kSettingsRefused);
    EXPECT_NE(m_err.str().find("请添写你的密码！"), std::string::npos) << m_err.str();
    EXPECT_EQ(ReadBytes(File()), before);
  }
}

TEST_F(SettingsCommandTest, WithoutATerminalThePasswordCommandAsksForStdin) {
  SaveFromTheDesktop(FilledIn());
  const std::string before = ReadBytes(File());
  // The terminal descriptor is -1 and --stdin is not given, so the command refuses rather than
  // reading the password from input, and hints at --stdin.
  EXPECT_EQ(Run({"password"}, "pw\n"), kSettingsRefused);
  EXPECT_NE(m_err.str().find("--stdin"), std::string::npos) << m_err.str();
  EXPECT_EQ(ReadBytes(File()), before);
}

// Nobody types a password twice only to learn that a value next to it was mistyped.
TEST_F(SettingsCommandTest, ThePasswordCommandChecksItsValuesBeforeAsking) {
  EXPECT_EQ(Run({"password", "收货区0=maybe"}), kSettingsRefused);
  EXPECT_NE(m_err.str().find("收货区0"), std::string::npos) << m_err.str();
  // The reason does not mention --stdin, which shows that the bad value was caught before the
  // password step.
  EXPECT_EQ(m_err.str().find("--stdin"), std::string::npos) << m_err.str();
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(SettingsCommandTest, AMissingRunDirectoryIsNamedAndNotMade) {
  // The run directory is pointed at a subdirectory that does not exist.
  m_runDirectory = m_dir.path() / "alice";
  EXPECT_EQ(Run({"password", "--stdin", "用户名=alice", "小号=bob"}, "pw\n"), kSettingsRefused);
  EXPECT_NE(m_err.str().find(m_runDirectory.string()), std::string::npos) << m_err.str();
  // The command must not create the missing directory.
  EXPECT_FALSE(fs::exists(m_runDirectory));
}

// Root's file would be unreadable for the service's user who owns the run directory.
TEST_F(SettingsCommandTest, RootMayNotWriteIntoAnotherUsersRunDirectory) {
  if (::geteuid() == 0) {
    // When the test runs as root, the directory is handed to another uid. When it does not, the
    // directory already belongs to a user other than root.
    ASSERT_EQ(::chown(m_dir.path().c_str(), 65534, 65534), 0);
  }
  // Setting m_user to 0 makes the command act as root without the test needing to run as root.
  m_user = 0;
  EXPECT_EQ(Run({"password", "--stdin", "用户名=alice", "小号=bob"}, "pw\n"), kSettingsRefused);
  // The hint is to run the command with sudo -u as the directory's owner.
  EXPECT_NE(m_err.str().find("sudo -u "), std::string::npos) << m_err.str();
  EXPECT_EQ(Run({"set", "用户名=alice"}), kSettingsRefused);
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(SettingsCommandTest, HelpNamesEveryKeyAndTheFirstSave) {
  ASSERT_EQ(Run({"--help"}), kSettingsDone);
  const std::string help = m_out.str();
  // The pieces cover the three command forms, the start and end of the key list, a shop name, the
  // truth spellings and the exit status section.
  for (const char* piece :
       {"settings show", "settings set KEY=VALUE", "settings password [--stdin]", "用户名 密码 店铺",
        "三天后带字好评 提示音路径 过滤内容", "淘宝互动区", "true/false", "Exit status"}) {
    EXPECT_NE(help.find(piece), std::string::npos) << piece;
  }
  // Help must work without creating the settings file.
  EXPECT_FALSE(fs::exists(File()));
}

}  // namespace
}  // namespace velkor::cli

namespace velkor::cli {
namespace {

// The proxy needs no account saved first, is shown only once set, and its password is
// never taken from a command line.
TEST_F(SettingsCommandTest, TheProxyIsSetShownAndItsPasswordAskedFor) {
  // A proxy can be set before any account is saved, with no refusal for missing required fields.
  ASSERT_EQ(Run({"set", "代理=http://alice@127.0.0.1:3128"}), kSettingsDone) << m_err.str();
  EXPECT_EQ(Advanced("代理"), "http://alice@127.0.0.1:3128");
  // Setting the proxy points the user to the proxy-password command.
  EXPECT_NE(m_out.str().find("proxy-password"), std::string::npos) << m_out.str();
  // The 保存配置 section is not written, so the user name loads as empty.
  EXPECT_EQ(settings::LoadSettings(File()).userName, "");  // 保存配置 untouched

  ASSERT_EQ(Run({"show"}), kSettingsDone);
  // The proxy lines follow 过滤内容 in show, and its password is masked as 未设置.
  EXPECT_NE(m_out.str().find("\n过滤内容=\n代理=http://alice@127.0.0.1:3128\n代理密码=(未设置)\n"), std::string::npos)
      << m_out.str();

  m_proxyStore.SetAvailable(true);
  ASSERT_EQ(Run({"proxy-password", "--stdin"}, "代理密码一\n"), kSettingsDone) << m_err.str();
  EXPECT_EQ(Advanced("代理密码"), "");
  // The proxy password is stored in its own store under the GBK key 代理密码, while the file's key
  // stays empty.
  EXPECT_EQ(m_proxyStore.entries().at(G("代理密码")), G("代理密码一"));
  ASSERT_EQ(Run({"show"}), kSettingsDone);
  EXPECT_NE(m_out.str().find("\n代理密码=(已保存)\n"), std::string::npos) << m_out.str();
  EXPECT_EQ(m_out.str().find("代理密码一"), std::string::npos);

  // Another proxy keeps the password; an empty one clears the setting and shows nothing.
  ASSERT_EQ(Run({"set", "代理=socks5h://alice@127.0.0.1:1080"}), kSettingsDone) << m_err.str();
  // Changing the proxy address keeps the proxy password that is already stored.
  EXPECT_EQ(settings::LoadProxySetting(File(), &m_proxyStore).password, "代理密码一");
  ASSERT_EQ(Run({"set", "代理="}), kSettingsDone) << m_err.str();
  ASSERT_EQ(Run({"show"}), kSettingsDone);
  // After an empty 代理, show prints no proxy lines at all.
  EXPECT_EQ(m_out.str().find("代理"), std::string::npos) << m_out.str();
}

TEST_F(SettingsCommandTest, AProxyRefusalWritesNothing) {
  SaveFromTheDesktop(FilledIn());
  const std::string before = ReadBytes(File());
  struct Case {
    std::vector<std::string> arguments;
    const char* said;
  };
  // The cases are: no port, a password inside the address, the wrong scheme, a duplicate key, an
  // invalid 店铺 next to a valid proxy, and proxy-password with no proxy set.
  const std::vector<Case> cases = {
      {{"set", "代理=http://proxy.example"}, "端口"},
      {{"set", "代理=http://alice:pw@proxy.example:3128"}, "密码"},
      {{"set", "代理=ftp://proxy.example:21", "店铺=2"}, "http://"},
      {{"set", "代理=http://a:1", "代理=http://b:2"}, "两次"},
      {{"set", "店铺=9", "代理=http://proxy.example:3128"}, "店铺"},
      {{"proxy-password", "--stdin"}, "代理"},
  };
  for (const Case& c : cases) {
    // Input is supplied so that proxy-password would have a password to read. Its refusal must
    // come from the missing proxy instead.
    EXPECT_EQ(Run(c.arguments, "pw\n"), kSettingsRefused) << c.said;
    EXPECT_NE(m_err.str().find(c.said), std::string::npos) << c.said << ": " << m_err.str();
    EXPECT_EQ(ReadBytes(File()), before) << c.said;
  }
}

}  // namespace
}  // namespace velkor::cli
