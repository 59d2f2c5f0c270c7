// SPDX-License-Identifier: MIT
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "settings/IniFile.h"
#include "settings/PasswordStore.h"
#include "GbkLiterals.h"
#include "IniKeys.h"
#include "support/TempDir.h"

namespace velkor::settings {
namespace {

using testing::Fixture;
using testing::G;
using testing::ReadBytes;
using testing::WriteBytes;

// The full example: every field filled, "淘宝互动区" selected, zones 0 and 2,
// "确认支付" and "马上带字好评" checked.
Settings AllFieldsExample() {
  // Every field differs from its default, so a load that skips a field fails the Settings
  // comparison.
  Settings s;
  s.userName = G("张三");
  s.password = "secret";
  s.shopArea = 1;
  s.takerAccount = G("小号甲");
  s.depositMin = "10";
  s.depositMax = "200";
  s.targetCount = "5";
  // zones holds four entries, one per zone key 0 to 3 in the file.
  s.zones = {true, false, true, false};
  s.perPublisherLimit = "3";
  s.confirmPayment = true;
  s.praiseNowText = true;
  s.soundPath = "/home/u/ring.wav";
  s.publisherBlacklist = G("甲,乙");
  return s;
}

// Expected bytes on an empty directory: one section, CRLF after every line, keys in a fixed order,
// and each box written as one of the two truth texts. The delay fields appear nowhere.
const std::string kAllFieldsExampleFile =
    G("[保存配置]\r\n"
      "用户名=张三\r\n"
      "密码=secret\r\n"
      "店铺=1\r\n"
      "小号=小号甲\r\n"
      "担保金大于=10\r\n"
      "担保金小于=200\r\n"
      "要抢任务数=5\r\n"
      "收货区0=真\r\n"
      "收货区1=假\r\n"
      "收货区2=真\r\n"
      "收货区3=假\r\n"
      "次数=3\r\n"
      "自动过滤=假\r\n"
      "任务提示=假\r\n"
      "确认支付=真\r\n"
      "马上带字好评=真\r\n"
      "马上不带字好评=假\r\n"
      "一天后带字好评=假\r\n"
      "二天后带字好评=假\r\n"
      "三天后带字好评=假\r\n"
      "提示音路径=/home/u/ring.wav\r\n"
      "过滤内容=甲,乙\r\n");

// Builds an expected box. The default title is the one used by warnings, refusals and failures;
// kSaved overrides it.
MessageBoxText Box(std::string_view utf8Text, std::string_view utf8Title = "信息：") {
  return MessageBoxText{G(utf8Title), G(utf8Text)};
}

const MessageBoxText kSaved = Box("保存配置成功！", "保存配置成功");

class SettingsFileTest : public ::testing::Test {
 protected:
  // Each test has a fresh temporary directory, so the file is absent unless the test writes it.
  std::filesystem::path File() const { return m_dir.path() / "Configuration.dll"; }
  velkor::testing::TempDir m_dir;
};

// The constants used by the code must equal the texts the tests below spell out, or the message
// checks would compare different bytes.
TEST(SettingsTexts, GbkConstantsAreTheTextsOfThePart) {
  EXPECT_EQ(gbk::kSection, G("保存配置"));
  EXPECT_EQ(gbk::kTrue, G("真"));
  EXPECT_EQ(gbk::kFalse, G("假"));
  EXPECT_EQ(gbk::kInfoTitle, G("信息："));
  EXPECT_EQ(gbk::kNoUserName, G("请添写你的用户名！"));
  EXPECT_EQ(gbk::kNoPassword, G("请添写你的密码！"));
  EXPECT_EQ(gbk::kNoTakerAccount, G("您好的小号没有添写哟！"));
  EXPECT_EQ(gbk::kNoDepositMin, G("请设置担保金最小单位！"));
  EXPECT_EQ(gbk::kNoDepositMax, G("请设置担保金最大单位！"));
  EXPECT_EQ(gbk::kSavedTitle, G("保存配置成功"));
  EXPECT_EQ(gbk::kSavedText, G("保存配置成功！"));
  EXPECT_EQ(gbk::kSaveFailedText, G("保存配置失败！"));
}

TEST_F(SettingsFileTest, AllFieldsExampleWritesTheseExactBytesOnAnEmptyDirectory) {
  // On an empty directory the save creates the file, reports only the success box and leaves error
  // empty.
  const SaveResult result = SaveSettings(File(), AllFieldsExample());
  EXPECT_TRUE(result.written);
  EXPECT_EQ(result.messages, std::vector<MessageBoxText>{kSaved});
  EXPECT_TRUE(result.error.empty());
  EXPECT_EQ(ReadBytes(File()), kAllFieldsExampleFile);
}

TEST_F(SettingsFileTest, AllFieldsExampleComesBackAfterARestart) {
  ASSERT_TRUE(SaveSettings(File(), AllFieldsExample()).written);
  // A separate load after the save returns an equal Settings, so every field is carried by the
  // file alone.
  EXPECT_EQ(LoadSettings(File()), AllFieldsExample());
}

TEST_F(SettingsFileTest, LoadSaveLoadRoundTripKeepsEveryStoredField) {
  Settings s = AllFieldsExample();
  // Each box and the selection are flipped against the example, so every stored field is also
  // tried in its other state.
  s.shopArea = 3;
  s.zones = {false, true, false, true};
  s.autoFilter = s.soundAlert = s.praiseNowNoText = s.praiseDay1Text = s.praiseDay2Text = s.praiseDay3Text = true;
  s.confirmPayment = s.praiseNowText = false;
  s.targetCount = G("１２");  // full-width digits are kept as typed
  s.publisherBlacklist = G("甲, 乙，　丙");
  ASSERT_TRUE(SaveSettings(File(), s).written);
  const Settings loaded = LoadSettings(File());
  EXPECT_EQ(loaded.targetCount, G("１２"));
  EXPECT_EQ(loaded, s);
  // Keeps the bytes of the first save. Saving the loaded values must reproduce them, so load and
  // save are inverse on stored fields.
  const std::string bytes = ReadBytes(File());
  ASSERT_TRUE(SaveSettings(File(), loaded).written);
  EXPECT_EQ(LoadSettings(File()), loaded);
  EXPECT_EQ(ReadBytes(File()), bytes);  // nothing stored changes on the way round
}

TEST_F(SettingsFileTest, NothingSelectedIsStoredAsMinusOne) {
  Settings s = AllFieldsExample();
  // -1 means nothing is selected. It is written as the text -1 and loads back as -1 rather than
  // being clamped to 0.
  s.shopArea = -1;
  ASSERT_TRUE(SaveSettings(File(), s).written);
  EXPECT_EQ(testing::ReadKey(File(), gbk::kSection, G("店铺")), "-1");
  EXPECT_EQ(LoadSettings(File()).shopArea, -1);
}

TEST_F(SettingsFileTest, EachRequiredFieldStopsTheSaveAndLeavesTheFileUntouched) {
  struct Case {
    // A pointer to member lets one loop blank a different required field in each case.
    std::string Settings::*field;
    const char* message;
  };
  const Case cases[] = {{&Settings::userName, "请添写你的用户名！"},
                        {&Settings::password, "请添写你的密码！"},
                        {&Settings::takerAccount, "您好的小号没有添写哟！"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Settings s = AllFieldsExample();
    s.*c.field = "";
    // No file: none is created.
    SaveResult result = SaveSettings(File(), s);
    EXPECT_FALSE(result.written);
    // A save stopped by validation never reports the password as being in the file.
    EXPECT_FALSE(result.passwordInFile);
    EXPECT_EQ(result.messages, std::vector<MessageBoxText>{Box(c.message)});
    EXPECT_FALSE(std::filesystem::exists(File()));
    // An existing file: byte for byte as it was.
    const std::string old = ReadBytes(Fixture("config_odd_lines.ini"));
    WriteBytes(File(), old);
    result = SaveSettings(File(), s);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(ReadBytes(File()), old);
    // Removed so that the next case again starts without a file.
    std::filesystem::remove(File());
  }
}

TEST_F(SettingsFileTest, EmptyUserNameAndPasswordShowOnlyTheUserNameMessage) {
  Settings s = AllFieldsExample();
  // With several problems at once, the user-name check comes first and stops the save. Only its
  // box shows, and the deposit warning is not reached.
  s.userName = "";
  s.password = "";
  s.takerAccount = "";
  s.depositMin = "";
  const SaveResult result = SaveSettings(File(), s);
  EXPECT_EQ(result.messages, std::vector<MessageBoxText>{Box("请添写你的用户名！")});
  EXPECT_FALSE(std::filesystem::exists(File()));
}

// A single blank is not empty, so no "请添写" box; but the file would give it back empty,
// so the save is refused for each such field and nothing is written.
TEST_F(SettingsFileTest, ASingleBlankIsNotEmptyAndIsRefused) {
  WriteBytes(File(), kAllFieldsExampleFile);
  Settings s = AllFieldsExample();
  s.userName = " ";
  s.password = " ";
  s.takerAccount = " ";
  const SaveResult result = SaveSettings(File(), s);
  EXPECT_FALSE(result.written);
  // refused marks a stop on values the file would alter, unlike the empty-field stop. All three
  // fields go into one box, one line each, in field order.
  EXPECT_TRUE(result.refused);
  EXPECT_EQ(result.messages,
            std::vector<MessageBoxText>{Box("配置没有保存：\n"
                                            "“用户名”的开头或结尾有空白，保存后读回时会被去掉，请删去这些空白。\n"
                                            "“密码”的开头或结尾有空白，保存后读回时会被去掉，请删去这些空白。\n"
                                            "“接手小号”的开头或结尾有空白，保存后读回时会被去掉，请删去这些空白。")});
  EXPECT_EQ(ReadBytes(File()), kAllFieldsExampleFile);
}

// What the file cannot give back as it was typed is refused on "保存配置", and the file
// keeps its bytes: a password with a blank before it (today the next login failed with
// it), a pasted line break (today the file gained a section), a quoted value.
TEST_F(SettingsFileTest, ValuesThatWouldComeBackChangedAreRefusedAndNothingIsWritten) {
  struct Case {
    std::string Settings::*field;
    std::string value;
    const char* box;
  };
  // Each row holds a field, a value the file would change on reading, and the line its refusal box
  // must carry.
  const Case cases[] = {
      {&Settings::password, " secret", "“密码”的开头或结尾有空白，保存后读回时会被去掉，请删去这些空白。"},
      {&Settings::password, G("secret　"), "“密码”的开头或结尾有全角空格，登录时会被去掉，请删去。"},
      {&Settings::publisherBlacklist, G("甲\r\n[x]\r\n乙"), "“发布方黑名单”含有换行，请改成一行。"},
      {&Settings::soundPath, "\"/tmp/a.wav\"", "“自定义提示音”的两端是一对引号，读回时引号会被去掉，请去掉这对引号。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    WriteBytes(File(), kAllFieldsExampleFile);
    Settings s = AllFieldsExample();
    s.*c.field = c.value;
    s.depositMin = "";  // the warning would come after the refusal; it is not shown
    const SaveResult result = SaveSettings(File(), s);
    EXPECT_FALSE(result.written);
    // The refusal box is a fixed heading line followed by one line for the field.
    EXPECT_EQ(result.messages, std::vector<MessageBoxText>{Box(std::string("配置没有保存：\n") + c.box)});
    EXPECT_EQ(ReadBytes(File()), kAllFieldsExampleFile);
  }
}

// A settings file that the program's earlier version wrote loads as it was written, and
// saving what it loaded writes the same bytes again.
TEST_F(SettingsFileTest, AFileOfTheEarlierVersionLoadsUnchanged) {
  // Values may hold inner blanks and an equals sign, as in this password, and still load exactly
  // as written.
  WriteBytes(File(), ReadBytes(Fixture("config_saved_by_version_3.ini")));
  const Settings loaded = LoadSettings(File());
  Settings expected;
  expected.userName = G("王小明");
  expected.password = "pa ss=word";
  expected.shopArea = 2;
  expected.takerAccount = G("小号乙");
  expected.depositMin = "0";
  // Full-width digits stay text; the deposit fields are never converted to numbers.
  expected.depositMax = G("１５０");
  expected.targetCount = "20";
  expected.zones = {true, true, false, true};
  expected.perPublisherLimit = "2";
  expected.autoFilter = true;
  expected.soundAlert = true;
  expected.praiseNowNoText = true;
  expected.praiseDay3Text = true;
  expected.soundPath = "";
  expected.publisherBlacklist = G("张三，李四, 王五");
  EXPECT_EQ(loaded, expected);
  const SaveResult saved = SaveSettings(File(), loaded);
  ASSERT_TRUE(saved.written);
  // Saving what was loaded must give the fixture's bytes back unchanged.
  EXPECT_EQ(ReadBytes(File()), ReadBytes(Fixture("config_saved_by_version_3.ini")));
}

// An empty deposit bound warns, yet the page is saved with it empty; with both empty only
// the lower bound's box shows.
TEST_F(SettingsFileTest, AnEmptyDepositBoundWarnsThenIsSavedEmpty) {
  struct Case {
    const char* depositMin;
    const char* depositMax;
    const char* warning;
    const char* storedLines;  // UTF-8
  };
  // Three cases: only the minimum empty, only the maximum empty, and both empty. With both empty,
  // only the minimum's warning appears.
  for (const Case& c : {Case{"", "200", "请设置担保金最小单位！", "\r\n担保金大于=\r\n担保金小于=200\r\n"},
                        Case{"10", "", "请设置担保金最大单位！", "\r\n担保金大于=10\r\n担保金小于=\r\n"},
                        Case{"", "", "请设置担保金最小单位！", "\r\n担保金大于=\r\n担保金小于=\r\n"}}) {
    SCOPED_TRACE(std::string(c.depositMin) + "|" + c.depositMax);
    // Each case starts without a file, so the lines found come from this save alone.
    std::filesystem::remove(File());
    Settings s = AllFieldsExample();
    s.depositMin = c.depositMin;
    s.depositMax = c.depositMax;
    const SaveResult result = SaveSettings(File(), s);
    EXPECT_TRUE(result.written);
    // The warning box comes first and the success box second: the warning does not stop the write.
    EXPECT_EQ(result.messages, (std::vector<MessageBoxText>{Box(c.warning), kSaved}));
    // The CRLF on each side makes the search match whole lines, so an empty value cannot match a
    // longer one.
    EXPECT_NE(ReadBytes(File()).find(G(c.storedLines)), std::string::npos);
    EXPECT_EQ(LoadSettings(File()), s);
  }
}

// A blacklist the file could only give back cut short is refused; one written into the
// file by other means still reads back as its first 10,239 bytes.
TEST_F(SettingsFileTest, LongBlacklistIsRefusedAndOneInTheFileIsReadBackCutTo10239Bytes) {
  Settings s = AllFieldsExample();
  s.publisherBlacklist.clear();
  // Appends numbered entries until the list reaches at least 15,000 bytes, well above
  // kProfileValueLimit. The box reports that exact size.
  for (int i = 0; s.publisherBlacklist.size() < 15000; ++i) s.publisherBlacklist += G("商家") + std::to_string(i) + ",";
  const SaveResult refused = SaveSettings(File(), s);
  EXPECT_FALSE(refused.written);
  EXPECT_EQ(refused.messages, std::vector<MessageBoxText>{Box("配置没有保存：\n“发布方黑名单”太长（" +
                                                              std::to_string(s.publisherBlacklist.size()) +
                                                              " 字节），配置文件最多只能读回 10239 字节。")});
  EXPECT_FALSE(std::filesystem::exists(File()));
  // StoreOneKey puts the long value into the file without SaveSettings' checks.
  ASSERT_TRUE(testing::StoreOneKey(File(), gbk::kSection, G("过滤内容"), s.publisherBlacklist));
  const Settings loaded = LoadSettings(File());
  // The loaded length may be kProfileValueLimit or one less, and the value must be a prefix of
  // what was stored.
  ASSERT_LE(loaded.publisherBlacklist.size(), kProfileValueLimit);
  EXPECT_GE(loaded.publisherBlacklist.size(), kProfileValueLimit - 1);
  EXPECT_EQ(loaded.publisherBlacklist, s.publisherBlacklist.substr(0, loaded.publisherBlacklist.size()));
}

// A quoted value would lose its quotes on the way back, so saving one is refused; one
// written into the file by other means is read without them.
TEST_F(SettingsFileTest, QuotedValueIsRefusedAndOneInTheFileIsReadWithoutItsQuotes) {
  Settings s = AllFieldsExample();
  // Both quote styles are refused: double quotes on the list and single quotes on the path. The
  // sound-path line comes first in the box.
  s.publisherBlacklist = G("\"甲,乙\"");
  s.soundPath = "'/tmp/a b.wav'";
  const SaveResult refused = SaveSettings(File(), s);
  EXPECT_FALSE(refused.written);
  EXPECT_EQ(refused.messages,
            std::vector<MessageBoxText>{Box("配置没有保存：\n"
                                            "“自定义提示音”的两端是一对引号，读回时引号会被去掉，请去掉这对引号。\n"
                                            "“发布方黑名单”的两端是一对引号，读回时引号会被去掉，请去掉这对引号。")});
  EXPECT_FALSE(std::filesystem::exists(File()));
  // Written directly, so the refusal cannot stop it. On loading, each value loses its outer pair
  // of quotes, and the inner blank of the path stays.
  WriteBytes(File(), G("[保存配置]\r\n过滤内容=\"甲,乙\"\r\n提示音路径='/tmp/a b.wav'\r\n"));
  const Settings loaded = LoadSettings(File());
  EXPECT_EQ(loaded.publisherBlacklist, G("甲,乙"));
  EXPECT_EQ(loaded.soundPath, "/tmp/a b.wav");
}

TEST_F(SettingsFileTest, DelayIsNeverStoredAndComesBackUnset) {
  Settings s = AllFieldsExample();
  // The delay fields are not stored. A save with them set writes the example's bytes, and a load
  // returns them at their defaults.
  s.delayEnabled = true;
  s.delaySeconds = "5";
  ASSERT_TRUE(SaveSettings(File(), s).written);
  EXPECT_EQ(ReadBytes(File()), kAllFieldsExampleFile);
  const Settings loaded = LoadSettings(File());
  EXPECT_FALSE(loaded.delayEnabled);
  EXPECT_EQ(loaded.delaySeconds, "");
}

TEST_F(SettingsFileTest, MissingFileGivesEmptyFieldsItemZeroAndNothingChecked) {
  // A missing file loads as a default Settings: empty texts, item 0 and no box checked.
  EXPECT_EQ(LoadSettings(File()), Settings{});
  EXPECT_EQ(LoadSettings(File()).shopArea, 0);
  EXPECT_FALSE(std::filesystem::exists(File()));  // loading never creates the file
}

TEST_F(SettingsFileTest, OnlyTheExactTruthTextChecksABox) {
  const Settings s = LoadSettings(Fixture("config_not_truth_values.ini"));
  // Blanks around a value are trimmed on reading, so zone 2 is checked. The number 1, the word
  // true and a doubled truth text leave their boxes unchecked.
  EXPECT_EQ(s.zones, (std::array<bool, 4>{false, false, true, false}));  // "1", "true", "  真  ", "真真"
  EXPECT_FALSE(s.autoFilter);
  EXPECT_TRUE(s.soundAlert);  // "\"真\"" loses its quotes on reading
  EXPECT_FALSE(s.confirmPayment);
  EXPECT_FALSE(s.praiseNowText);
  EXPECT_EQ(s.shopArea, 0);  // "abc"
}

TEST_F(SettingsFileTest, ShopAreaIsAnIntegerValueAndAnIndexTheBoxLacksSelectsNothing) {
  // Blanks around the value and full-width digits are accepted, and text after a leading integer
  // is ignored, so 1.5 gives 1. Empty or non-numeric gives 0. Anything outside -1 to 3 gives -1,
  // including one too large for an int.
  const std::pair<std::string, int> cases[] = {{"", 0},    {"abc", 0}, {"2", 2},  {" 3 ", 3}, {G("２"), 2},
                                               {"1.5", 1}, {"-1", -1}, {"4", -1}, {"-2", -1}, {"99999999999", -1}};
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    // Each case overwrites the file with a one-key section.
    WriteBytes(File(), G("[保存配置]\r\n店铺=") + value + "\r\n");
    EXPECT_EQ(LoadSettings(File()).shopArea, expected);
  }
}

TEST_F(SettingsFileTest, LoadsFilesWithLfLinesAndWithoutAFinalNewline) {
  // Both fixtures hold the same values. LF-only line ends and a missing final newline must load
  // just as CRLF would.
  for (const char* name : {"config_lf_line_ends.ini", "config_no_final_newline.ini"}) {
    SCOPED_TRACE(name);
    const Settings s = LoadSettings(Fixture(name));
    EXPECT_EQ(s.userName, G("张三"));
    EXPECT_EQ(s.password, "pw");
    EXPECT_EQ(s.shopArea, 2);
    EXPECT_EQ(s.takerAccount, "taker");
    EXPECT_EQ(s.depositMin, "10");
    EXPECT_EQ(s.depositMax, "200");
    EXPECT_EQ(s.targetCount, "5");
    EXPECT_EQ(s.zones, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(s.perPublisherLimit, "3");
    EXPECT_TRUE(s.autoFilter);
    EXPECT_FALSE(s.soundAlert);
    EXPECT_TRUE(s.praiseNowText);
    EXPECT_TRUE(s.praiseDay2Text);
    EXPECT_FALSE(s.praiseDay3Text);
    EXPECT_EQ(s.soundPath, "/tmp/ring.wav");
    EXPECT_EQ(s.publisherBlacklist, G("甲,乙,丙"));
  }
}

TEST_F(SettingsFileTest, HostileFilesLoadWithoutHarm) {
  // Malformed fixtures must load without crashing. delayEnabled, never stored, stays false in
  // every one.
  for (const char* name : {"config_truncated_binary.ini", "config_utf16_encoded.ini", "config_quoted_values.ini",
                           "config_duplicate_sections.ini", "config_odd_lines.ini"}) {
    SCOPED_TRACE(name);
    const Settings s = LoadSettings(Fixture(name));
    EXPECT_FALSE(s.delayEnabled);
  }
  EXPECT_EQ(LoadSettings(Fixture("config_truncated_binary.ini")).userName, "abc");
  // A cut-off multi-byte sequence is kept as its raw bytes, neither dropped nor replaced.
  EXPECT_EQ(LoadSettings(Fixture("config_truncated_binary.ini")).depositMin, "12\xB5");
  EXPECT_EQ(LoadSettings(Fixture("config_quoted_values.ini")).userName, G("张三"));
  // The user name comes from the settings section, not from the same key under the other section.
  EXPECT_EQ(LoadSettings(Fixture("config_odd_lines.ini")).userName, "old name");
}

TEST_F(SettingsFileTest, SavingKeepsOtherSectionsCommentsAndOddLinesByteForByte) {
  const std::string old = ReadBytes(Fixture("config_odd_lines.ini"));
  WriteBytes(File(), old);
  ASSERT_TRUE(SaveSettings(File(), AllFieldsExample()).written);
  const std::string now = ReadBytes(File());
  // Everything before the section's first key and from the next section on is as it was.
  const std::string head =
      G("; Velkor settings\r\norphan=before any section\r\n\r\n[其他]\r\n用户名=not this one\r\n"
        "\r\n[保存配置]\r\n");
  const std::string tail = G("   \r\n\t\r\n[最后]\r\nx=1");
  ASSERT_EQ(now.substr(0, head.size()), head);
  ASSERT_EQ(now.substr(now.size() - tail.size()), tail);
  // The existing key is rewritten in place. The comment and the line without an equals sign keep
  // their places, and the other keys follow in the fixed order.
  EXPECT_EQ(now.substr(head.size(), now.size() - head.size() - tail.size()),
            G("用户名=张三\r\n; a comment inside\r\nno equals sign here\r\n密码=secret\r\n"
              "店铺=1\r\n小号=小号甲\r\n担保金大于=10\r\n担保金小于=200\r\n要抢任务数=5\r\n"
              "收货区0=真\r\n收货区1=假\r\n收货区2=真\r\n收货区3=假\r\n次数=3\r\n自动过滤=假\r\n任务提示=假\r\n"
              "确认支付=真\r\n马上带字好评=真\r\n马上不带字好评=假\r\n一天后带字好评=假\r\n二天后带字好评=假\r\n"
              "三天后带字好评=假\r\n提示音路径=/home/u/ring.wav\r\n过滤内容=甲,乙\r\n"));
  EXPECT_EQ(LoadSettings(File()), AllFieldsExample());
}

// The one atomic store gives what the 22 WritePrivateProfileStringA calls would give.
TEST_F(SettingsFileTest, OneStoreEqualsTwentyOneSequentialWrites) {
  for (const char* name : {"config_odd_lines.ini", "config_duplicate_sections.ini", "config_truncated_binary.ini",
                           "config_lf_line_ends.ini", "config_no_final_newline.ini", "config_quoted_values.ini"}) {
    SCOPED_TRACE(name);
    velkor::testing::TempDir dir;
    const auto sequential = dir.path() / "sequential.ini";
    const auto once = dir.path() / "once.ini";
    WriteBytes(sequential, ReadBytes(Fixture(name)));
    WriteBytes(once, ReadBytes(Fixture(name)));
    const Settings s = AllFieldsExample();
    // The values SaveSettings writes for the example, in the file's key order, with numbers and
    // truth texts spelled out as stored.
    const std::vector<std::pair<const char*, std::string>> writes = {{"用户名", s.userName},
                                                                     {"密码", s.password},
                                                                     {"店铺", "1"},
                                                                     {"小号", s.takerAccount},
                                                                     {"担保金大于", "10"},
                                                                     {"担保金小于", "200"},
                                                                     {"要抢任务数", "5"},
                                                                     {"收货区0", G("真")},
                                                                     {"收货区1", G("假")},
                                                                     {"收货区2", G("真")},
                                                                     {"收货区3", G("假")},
                                                                     {"次数", "3"},
                                                                     {"自动过滤", G("假")},
                                                                     {"任务提示", G("假")},
                                                                     {"确认支付", G("真")},
                                                                     {"马上带字好评", G("真")},
                                                                     {"马上不带字好评", G("假")},
                                                                     {"一天后带字好评", G("假")},
                                                                     {"二天后带字好评", G("假")},
                                                                     {"三天后带字好评", G("假")},
                                                                     {"提示音路径", s.soundPath},
                                                                     {"过滤内容", s.publisherBlacklist}};
    ASSERT_EQ(writes.size(), 22u);  // the file's keys: 7 texts, 4 zones, 次数, 8 check boxes, 2 texts
    for (const auto& [key, value] : writes) ASSERT_TRUE(testing::StoreOneKey(sequential, gbk::kSection, G(key), value));
    ASSERT_TRUE(SaveSettings(once, s).written);
    EXPECT_EQ(ReadBytes(once), ReadBytes(sequential));
  }
}

TEST_F(SettingsFileTest, FileIsOwnerOnlyAndStaysSo) {
  // The first save makes the file 0600. After the test widens it to 0644, the next save sets 0600
  // again, so the mode is reapplied on each save.
  ASSERT_TRUE(SaveSettings(File(), AllFieldsExample()).written);
  struct stat st {};
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  // Masking with 07777 keeps the permission and special bits and drops the file-type bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(::chmod(File().c_str(), 0644), 0);
  ASSERT_TRUE(SaveSettings(File(), AllFieldsExample()).written);
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Shared checks for a failed save. Nothing is written, the password is not claimed to be in the
// file, and error is not empty. The messages are the expected earlier boxes plus exactly one
// failure box.
void ExpectFailureReported(const SaveResult& result, std::vector<MessageBoxText> before = {}) {
  EXPECT_FALSE(result.written);
  EXPECT_FALSE(result.passwordInFile);
  EXPECT_FALSE(result.error.empty());
  ASSERT_EQ(result.messages.size(), before.size() + 1);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(result.messages[i], before[i]);
  const MessageBoxText& failure = result.messages.back();
  EXPECT_EQ(failure.title, G("信息："));
  // rfind from position 0 checks only a prefix: the failure text must begin with the failure line
  // and a newline.
  EXPECT_EQ(failure.text.rfind(G("保存配置失败！") + "\n", 0), 0u) << failure.text;
  EXPECT_NE(failure.text.find(G(result.error)), std::string::npos) << failure.text;
  // The success box must not appear anywhere among a failed save's messages.
  for (const MessageBoxText& box : result.messages) EXPECT_NE(box, kSaved);
}

TEST_F(SettingsFileTest, UnwritableDirectoryReportsFailureAndKeepsTheOldFile) {
  const auto sub = m_dir.path() / "ro";
  std::filesystem::create_directory(sub);
  const auto file = sub / "Configuration.dll";
  WriteBytes(file, kAllFieldsExampleFile);
  // 0500 removes write permission on the directory but keeps it readable.
  ASSERT_EQ(::chmod(sub.c_str(), 0500), 0);
  // Root can still write into a read-only directory, so the failure cannot be produced. The mode
  // is restored and the test skipped.
  if (::access(sub.c_str(), W_OK) == 0) {
    ::chmod(sub.c_str(), 0700);
    GTEST_SKIP() << "this user may write into a read-only directory (root); see the size-limit case";
  }
  Settings s = AllFieldsExample();
  s.userName = "other";
  s.depositMin = "";
  const SaveResult result = SaveSettings(file, s);
  ::chmod(sub.c_str(), 0700);
  // The deposit warning comes before the failure box: a write failure, unlike a refusal, still
  // shows earlier warnings.
  ExpectFailureReported(result, {Box("请设置担保金最小单位！")});
  // The error gives the permission reason.
  EXPECT_NE(result.error.find("没有权限"), std::string::npos) << result.error;
  EXPECT_EQ(ReadBytes(file), kAllFieldsExampleFile);
}

// Marked read-only by the user: root included, the save fails with the reason, and the
// file keeps its bytes and its mode.
TEST_F(SettingsFileTest, AReadOnlyFileStaysReadOnlyAndTheSaveSaysWhy) {
  WriteBytes(File(), kAllFieldsExampleFile);
  // The same failure is expected when running as root, who could otherwise write the file. So the
  // file's mode itself decides this case, not only the outcome of opening it.
  ASSERT_EQ(::chmod(File().c_str(), 0444), 0);
  Settings s = AllFieldsExample();
  s.userName = "other";
  const SaveResult result = SaveSettings(File(), s);
  ExpectFailureReported(result);
  EXPECT_EQ(result.error, "文件 " + File().string() + " 是只读的，没有改动它");
  // The failure box is the failure line, a newline, then the error text.
  EXPECT_EQ(result.messages.back().text, G("保存配置失败！\n文件 " + File().string() + " 是只读的，没有改动它"));
  EXPECT_EQ(ReadBytes(File()), kAllFieldsExampleFile);
  struct stat st {};
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  // The mode stays 0444: the owner-only mode is not forced onto a file marked read-only.
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(SettingsFileTest, WriteFailingHalfWayReportsFailureAndKeepsTheOldFile) {
  WriteBytes(File(), kAllFieldsExampleFile);
  Settings s = AllFieldsExample();
  s.publisherBlacklist = G("甲,乙,丙");
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // SIGXFSZ is ignored, so passing the size limit makes the write fail with an error instead of
  // killing the test process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // 64 bytes is less than the new file needs, so the write stops part of the way through.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const SaveResult result = SaveSettings(File(), s);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  ExpectFailureReported(result);
  // The old bytes survive, so the save never writes over the file in place.
  EXPECT_EQ(ReadBytes(File()), kAllFieldsExampleFile);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m_dir.path())) ++entries;
  // The only entry is the settings file: no partly written temporary file is left behind.
  EXPECT_EQ(entries, 1u);
}

TEST_F(SettingsFileTest, MissingRunDirectoryReportsFailure) {
  // The run directory does not exist, so the file cannot be made and the save reports failure.
  const SaveResult result = SaveSettings(m_dir.path() / "gone" / "Configuration.dll", AllFieldsExample());
  ExpectFailureReported(result);
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsNotOverwritten) {
  // A directory stands where the file should be. The save must fail and leave it a directory.
  std::filesystem::create_directory(File());
  const SaveResult result = SaveSettings(File(), AllFieldsExample());
  ExpectFailureReported(result);
  EXPECT_TRUE(std::filesystem::is_directory(File()));
}

// ---- the password and the secret store ----

TEST_F(SettingsFileTest, PasswordTakenByTheStoreIsWrittenEmptyInTheFile) {
  // A store that accepts takes the password under the user name, and the file keeps the key with
  // an empty value.
  MemoryPasswordStore store;
  const SaveResult result = SaveSettings(File(), AllFieldsExample(), store);
  EXPECT_TRUE(result.written);
  EXPECT_FALSE(result.passwordInFile);
  EXPECT_EQ(result.messages, std::vector<MessageBoxText>{kSaved});
  EXPECT_EQ(store.entries().at(G("张三")), "secret");
  EXPECT_EQ(testing::ReadKey(File(), gbk::kSection, G("密码")), "");
  EXPECT_EQ(ReadBytes(File()).find("secret"), std::string::npos);
  // The format stays: the key is there, empty, in its place.
  std::string expected = kAllFieldsExampleFile;
  // Removing the six bytes of the password from the expected file gives exactly the saved bytes,
  // so only that value differs.
  expected.replace(expected.find("secret"), 6, "");
  EXPECT_EQ(ReadBytes(File()), expected);

  // After a restart the password comes from the store.
  EXPECT_EQ(LoadSettings(File(), store), AllFieldsExample());
  // Without a store, the emptied file line loads as an empty password.
  EXPECT_EQ(LoadSettings(File()).password, "");
}

TEST_F(SettingsFileTest, PasswordStaysInTheFileWhenNoStoreTakesItAndTheResultSaysSo) {
  // The store built with false receives no entry, so the file keeps the password and the result
  // reports it.
  MemoryPasswordStore unavailable(false);
  SaveResult result = SaveSettings(File(), AllFieldsExample(), unavailable);
  EXPECT_TRUE(result.written);
  EXPECT_TRUE(result.passwordInFile);
  EXPECT_EQ(ReadBytes(File()), kAllFieldsExampleFile);
  EXPECT_TRUE(unavailable.entries().empty());

  MemoryPasswordStore refusing;
  // A store that refuses Store still lets the save write, with the password left in the file.
  refusing.SetRefusesStore(true);
  result = SaveSettings(File(), AllFieldsExample(), refusing);
  EXPECT_TRUE(result.written);
  EXPECT_TRUE(result.passwordInFile);
  EXPECT_EQ(ReadBytes(File()), kAllFieldsExampleFile);

  // Without a store at all the file holds the password, and says so too.
  result = SaveSettings(File(), AllFieldsExample());
  EXPECT_TRUE(result.passwordInFile);
}

TEST_F(SettingsFileTest, PasswordInTheFileWinsOnLoadAndMovesToTheStoreAtTheNextSave) {
  WriteBytes(File(), kAllFieldsExampleFile);
  MemoryPasswordStore store;
  // The store already holds an older password for the same user. The file's non-empty password
  // wins on load, and the next save moves it into the store and empties the file line.
  ASSERT_TRUE(store.Store(G("张三"), "older"));
  Settings loaded = LoadSettings(File(), store);
  EXPECT_EQ(loaded.password, "secret");
  ASSERT_TRUE(SaveSettings(File(), loaded, store).written);
  EXPECT_EQ(store.entries().at(G("张三")), "secret");
  EXPECT_EQ(testing::ReadKey(File(), gbk::kSection, G("密码")), "");
  EXPECT_EQ(LoadSettings(File(), store).password, "secret");
}

TEST_F(SettingsFileTest, EmptyFilePasswordAndNoStoreEntryLoadsEmpty) {
  // An empty file value with no store entry loads empty, from both an empty and an unavailable
  // store.
  std::string bytes = kAllFieldsExampleFile;
  bytes.replace(bytes.find("secret"), 6, "");
  WriteBytes(File(), bytes);
  MemoryPasswordStore store;
  EXPECT_EQ(LoadSettings(File(), store).password, "");
  MemoryPasswordStore unavailable(false);
  EXPECT_EQ(LoadSettings(File(), unavailable).password, "");
}

TEST_F(SettingsFileTest, StoreIsNotAskedWhenAValidationStopsTheSave) {
  // The validation stop comes before the store is asked, so no entry is added and no file is made.
  MemoryPasswordStore store;
  Settings s = AllFieldsExample();
  s.takerAccount = "";
  const SaveResult result = SaveSettings(File(), s, store);
  EXPECT_FALSE(result.written);
  EXPECT_TRUE(store.entries().empty());
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(SettingsFileTest, NoMessageOrErrorCarriesThePassword) {
  // The run directory is missing and the store unavailable, so the save fails while holding the
  // password. Neither any box nor the error may contain it.
  Settings s = AllFieldsExample();
  s.password = "TopSecret123";
  MemoryPasswordStore store(false);
  SaveResult result = SaveSettings(m_dir.path() / "gone" / "Configuration.dll", s, store);
  for (const MessageBoxText& box : result.messages) EXPECT_EQ(box.text.find("TopSecret123"), std::string::npos);
  EXPECT_EQ(result.error.find("TopSecret123"), std::string::npos);
}

}  // namespace
}  // namespace velkor::settings
