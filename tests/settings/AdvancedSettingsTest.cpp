// SPDX-License-Identifier: MIT
// The section "高级" of the settings file: a key that is absent reads as its default (the
// adaptive pacing on), one that is there is read as the program reads every other truth
// value, and writing it leaves "保存配置" as it was.
#include "settings/AdvancedSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/SettingsFile.h"
#include "GbkLiterals.h"
#include "support/TempDir.h"

namespace velkor::settings {
namespace {

using testing::G;
using testing::ReadBytes;
using testing::WriteBytes;

// A file as the program's "保存配置" writes it, from before the section "高级" existed.
const std::string kSavedByOlderProgram =
    G("[保存配置]\r\n"
      "用户名=张三\r\n"
      "密码=\r\n"
      "店铺=1\r\n"
      "要抢任务数=5\r\n"
      "收货区0=真\r\n"
      "马上带字好评=真\r\n");

class AdvancedSettingsTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return m_dir.path() / "Configuration.dll"; }
  velkor::testing::TempDir m_dir;
};

TEST_F(AdvancedSettingsTest, AMissingFileOrSectionReadsAsTheDefault) {
  const AdvancedSettings byDefault{.adaptivePacing = true, .adaptivePacingInFile = false};
  EXPECT_EQ(AdvancedSettings{}, byDefault);
  EXPECT_EQ(LoadAdvancedSettings(File()), byDefault);
  WriteBytes(File(), kSavedByOlderProgram);
  EXPECT_EQ(LoadAdvancedSettings(File()), byDefault);
  EXPECT_TRUE(LoadSettings(File()).adaptivePacing);
  // The key counts only in its own section.
  WriteBytes(File(), kSavedByOlderProgram + G("自适应刷新=假\r\n[其他]\r\n自适应刷新=假\r\n"));
  EXPECT_EQ(LoadAdvancedSettings(File()), byDefault);
  EXPECT_TRUE(LoadSettings(File()).adaptivePacing);
}

TEST_F(AdvancedSettingsTest, RoundTripAddsTheSectionAndLeavesTheRestAsItWas) {
  WriteBytes(File(), kSavedByOlderProgram);

  ASSERT_TRUE(SaveAdvancedSettings(File(), {.adaptivePacing = false}));
  EXPECT_EQ(ReadBytes(File()), kSavedByOlderProgram + G("[高级]\r\n自适应刷新=假\r\n"));
  EXPECT_EQ(LoadAdvancedSettings(File()), (AdvancedSettings{.adaptivePacing = false, .adaptivePacingInFile = true}));

  ASSERT_TRUE(SaveAdvancedSettings(File(), {.adaptivePacing = true}));
  EXPECT_EQ(ReadBytes(File()), kSavedByOlderProgram + G("[高级]\r\n自适应刷新=真\r\n"));
  EXPECT_EQ(LoadAdvancedSettings(File()), (AdvancedSettings{.adaptivePacing = true, .adaptivePacingInFile = true}));

  // The page's settings read as before.
  const Settings page = LoadSettings(File());
  EXPECT_EQ(page.userName, G("张三"));
  EXPECT_EQ(page.shopArea, 1);
  EXPECT_TRUE(page.zones[0]);
  EXPECT_TRUE(page.praiseNowText);
}

TEST_F(AdvancedSettingsTest, SavingThePageWritesTheSectionOnlyOnceItLeftTheDefault) {
  Settings page;
  page.userName = G("张三");
  page.password = "secret";
  page.takerAccount = G("小号甲");
  page.depositMin = "1";
  page.depositMax = "9";
  page.adaptivePacing = true;
  ASSERT_TRUE(SaveSettings(File(), page).written);
  // The default pacing leaves the file as the program has always written it.
  EXPECT_EQ(ReadBytes(File()).find(G("[高级]")), std::string::npos);
  EXPECT_TRUE(LoadSettings(File()).adaptivePacing);

  // Turned off, the section says so: the smart pacing stays.
  page.adaptivePacing = false;
  ASSERT_TRUE(SaveSettings(File(), page).written);
  EXPECT_NE(ReadBytes(File()).find(G("[高级]\r\n自适应刷新=假\r\n")), std::string::npos);
  EXPECT_FALSE(LoadSettings(File()).adaptivePacing);
  EXPECT_EQ(LoadSettings(File()).userName, G("张三"));

  // Turned on again, the section stays and says so.
  page.adaptivePacing = true;
  ASSERT_TRUE(SaveSettings(File(), page).written);
  EXPECT_NE(ReadBytes(File()).find(G("[高级]\r\n自适应刷新=真\r\n")), std::string::npos);
  EXPECT_TRUE(LoadSettings(File()).adaptivePacing);
  EXPECT_TRUE(LoadAdvancedSettings(File()).adaptivePacingInFile);
}

TEST_F(AdvancedSettingsTest, GoesIntoTheSameStoreAsOtherWrites) {
  WriteBytes(File(), kSavedByOlderProgram);
  IniFileUpdate update(File());
  update.Write(gbk::kSection, G("要抢任务数"), "7");
  WriteAdvancedSettings(update, {.adaptivePacing = false});
  EXPECT_EQ(ReadBytes(File()), kSavedByOlderProgram);  // nothing stored yet
  ASSERT_TRUE(update.Store());
  EXPECT_FALSE(LoadAdvancedSettings(File()).adaptivePacing);
  EXPECT_EQ(LoadSettings(File()).targetCount, "7");
}

TEST_F(AdvancedSettingsTest, OnlyTheTextTrueIsTrue) {
  struct Case {
    const char* utf8Value;
    bool on;
    bool inFile;
  };
  // Blanks around a value and matching quotes are not part of it, as for every key; an
  // empty value is none (the default).
  for (const Case& c : {Case{"真", true, true}, Case{"  真 ", true, true}, Case{"\"真\"", true, true},
                        Case{"假", false, true}, Case{"", true, false}, Case{"  ", true, false}, Case{"1", false, true},
                        Case{"true", false, true}, Case{"是", false, true}, Case{"真真", false, true},
                        Case{"真 的", false, true}}) {
    const IniFile file(G(std::string("[高级]\r\n自适应刷新=") + c.utf8Value + "\r\n"));
    EXPECT_EQ(ReadAdvancedSettings(file).adaptivePacing, c.on) << c.utf8Value;
    EXPECT_EQ(ReadAdvancedSettings(file).adaptivePacingInFile, c.inFile) << c.utf8Value;
  }
  // The first section of a name counts, as for every section.
  EXPECT_TRUE(
      ReadAdvancedSettings(IniFile(G("[高级]\r\n自适应刷新=真\r\n[高级]\r\n自适应刷新=假\r\n"))).adaptivePacing);
}

TEST_F(AdvancedSettingsTest, AFileThatCannotBeReadIsNotReplaced) {
  std::filesystem::create_directory(File());  // a directory where the file should be
  const FileResult result = SaveAdvancedSettings(File(), {.adaptivePacing = false});
  EXPECT_FALSE(result);
  EXPECT_FALSE(result.error.empty());
  EXPECT_TRUE(std::filesystem::is_directory(File()));
  EXPECT_EQ(LoadAdvancedSettings(File()), AdvancedSettings{});
}

}  // namespace
}  // namespace velkor::settings
