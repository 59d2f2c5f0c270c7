// SPDX-License-Identifier: MIT
// The page "任务配置" and the engine's live settings: every edit is pushed at once, the
// save refuses a character GBK lacks (naming the field) and writes nothing, a saved file
// comes back into a new window, and the sound file dialog fills its box.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "text/Encoding.h"
#include "win/WideText.h"

namespace velkor::win::testing {
namespace {

using settings::Settings;

// Converts a UTF-8 literal to GBK, the encoding the live settings keep text in, so that expected
// and actual bytes share one encoding.
std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

// Each control is changed and the matching live setting is read back at once, with no save in
// between. The controls covered are the text boxes, every check box, the shop list, the zones and
// the pacing menu item.
TEST(SettingsBinding, EveryEditReachesTheLiveSettingsAsGbk) {
  WindowFixture fixture;
  struct TextCase {
    ControlId control;
    // A pointer to member lets one loop read any string field through fixture.live.Text.
    std::string Settings::*field;
    const wchar_t* typed;
    const char* utf8;
  };
  const std::vector<TextCase> texts = {
      {ControlId::UserName, &Settings::userName, L"张三", "张三"},
      {ControlId::Password, &Settings::password, L"密码123", "密码123"},
      {ControlId::TakerAccount, &Settings::takerAccount, L"小号", "小号"},
      {ControlId::DepositMin, &Settings::depositMin, L"10", "10"},
      {ControlId::DepositMax, &Settings::depositMax, L"200", "200"},
      {ControlId::TargetCount, &Settings::targetCount, L"3", "3"},
      {ControlId::PerPublisherLimit, &Settings::perPublisherLimit, L"2", "2"},
      {ControlId::SoundPath, &Settings::soundPath, L"C:\\声音\\a.wav", "C:\\声音\\a.wav"},
      {ControlId::PublisherBlacklist, &Settings::publisherBlacklist, L"李四，王五", "李四，王五"},
      {ControlId::DelaySeconds, &Settings::delaySeconds, L"5", "5"},
      // A pasted line break: a space in a text, the separating comma in the blacklist.
      {ControlId::TakerAccount, &Settings::takerAccount, L"a\r\nb", "a b"},
      {ControlId::PublisherBlacklist, &Settings::publisherBlacklist, L"李四\r\n王五\r\n", "李四,王五"},
  };
  // Cases run in order, so the later TakerAccount and PublisherBlacklist entries overwrite the
  // earlier values. In the blacklist a trailing break is dropped: "李四\r\n王五\r\n" becomes "李四,王五",
  // while the typed full-width comma earlier is kept as it was.
  for (const TextCase& c : texts) {
    fixture.Type(c.control, c.typed);
    EXPECT_EQ(fixture.live.Text(c.field), G(c.utf8)) << c.utf8;
  }

  struct FlagCase {
    ControlId control;
    bool Settings::*field;
  };
  const std::vector<FlagCase> flags = {
      {ControlId::AutoFilter, &Settings::autoFilter},           {ControlId::SoundAlert, &Settings::soundAlert},
      {ControlId::ConfirmPayment, &Settings::confirmPayment},   {ControlId::PraiseNowText, &Settings::praiseNowText},
      {ControlId::PraiseNowNoText, &Settings::praiseNowNoText}, {ControlId::PraiseDay1Text, &Settings::praiseDay1Text},
      {ControlId::PraiseDay2Text, &Settings::praiseDay2Text},   {ControlId::PraiseDay3Text, &Settings::praiseDay3Text},
      {ControlId::DelayEnabled, &Settings::delayEnabled},
  };
  for (const FlagCase& c : flags) {
    // Each flag must start false. The first click sets it and the second clears it, so every box
    // is seen changing both ways.
    ASSERT_FALSE(fixture.live.Flag(c.field));
    SendMessageW(fixture.Control(c.control), BM_CLICK, 0, 0);
    EXPECT_TRUE(fixture.live.Flag(c.field)) << Entry(c.control).name.size();
    SendMessageW(fixture.Control(c.control), BM_CLICK, 0, 0);
    EXPECT_FALSE(fixture.live.Flag(c.field));
  }

  // The shop as the drop-down list reports a choice; a zone as its check mark changes.
  HWND shop = fixture.Control(ControlId::ShopArea);
  // CB_SETCURSEL does not notify the parent, so the test sends the CBN_SELCHANGE that a user's
  // choice would produce.
  SendMessageW(shop, CB_SETCURSEL, 2, 0);
  SendMessageW(GetParent(shop), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(shop), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(shop));
  EXPECT_EQ(fixture.live.ShopArea(), 2);
  // Zone 3 is set and then cleared while zone 0 stays off, showing that only the named zone
  // changes.
  fixture.window->form().SetZoneChecked(3, true);
  EXPECT_TRUE(fixture.live.Zone(3));
  EXPECT_FALSE(fixture.live.Zone(0));
  fixture.window->form().SetZoneChecked(3, false);
  EXPECT_FALSE(fixture.live.Zone(3));

  // The menu item 自适应刷新 is a setting too.
  const bool pacing = fixture.live.Flag(&Settings::adaptivePacing);
  // The handler flips the flag whatever its starting value, so the test compares against its own
  // earlier reading.
  fixture.window->AdaptivePacingClicked();
  EXPECT_EQ(fixture.live.Flag(&Settings::adaptivePacing), !pacing);
}

// Only the blacklist holds Hangul, which GBK lacks. The save shows one info box naming that field
// by its label and quoting the character, and no settings file is created.
TEST(SettingsBinding, ASaveWithACharacterGbkLacksNamesTheFieldAndWritesNothing) {
  WindowFixture fixture;
  // The other required fields get plain ASCII values so that the blacklist is the only field the
  // save can refuse.
  fixture.Type(ControlId::UserName, L"demo");
  fixture.Type(ControlId::Password, L"demo123");
  fixture.Type(ControlId::TakerAccount, L"buyer");
  fixture.Type(ControlId::PublisherBlacklist, L"김철수");
  SendMessageW(fixture.Control(ControlId::SaveButton), BM_CLICK, 0, 0);

  ASSERT_EQ(fixture.boxes.boxes.size(), 1u);
  EXPECT_EQ(fixture.boxes.boxes[0].title, L"信息：");
  const std::wstring& text = fixture.boxes.boxes[0].text;
  EXPECT_NE(text.find(L"发布方黑名单"), std::wstring::npos) << Utf8FromWide(text);
  EXPECT_NE(text.find(L"김"), std::wstring::npos) << Utf8FromWide(text);
  EXPECT_FALSE(std::filesystem::exists(fixture.settingsFile()));
}

TEST(SettingsBinding, ASavedFileComesBackIntoANewWindowAndItsEngineSettings) {
  {
    WindowFixture fixture;
    fixture.Type(ControlId::UserName, L"张三");
    fixture.Type(ControlId::Password, L"demo123");
    fixture.Type(ControlId::TakerAccount, L"buyer");
    fixture.Type(ControlId::DepositMin, L"1");
    fixture.Type(ControlId::DepositMax, L"100");
    fixture.Type(ControlId::PublisherBlacklist, L"李四");
    SendMessageW(fixture.Control(ControlId::SoundAlert), BM_CLICK, 0, 0);
    fixture.window->form().SetZoneChecked(1, true);
    SendMessageW(fixture.Control(ControlId::SaveButton), BM_CLICK, 0, 0);
    // The last box, not the first, is checked, so earlier boxes cannot hide the success message.
    ASSERT_FALSE(fixture.boxes.boxes.empty());
    EXPECT_EQ(fixture.boxes.boxes.back().text, L"保存配置成功！");

    // The second fixture is made while the first still exists. Its own window is replaced once the
    // file is copied, so the new MainWindow reads the saved settings when it is built.
    WindowFixture reopened;
    std::filesystem::copy_file(fixture.settingsFile(), reopened.settingsFile());
    // The password went to the store, not into the file: the new window asks the same store.
    reopened.passwords = fixture.passwords;
    reopened.window = std::make_unique<MainWindow>(GetModuleHandleW(nullptr),
                                                   MainWindowConfig{reopened.settingsFile(), "http://127.0.0.1:9", {}},
                                                   reopened.live, reopened.passwords, reopened.boxes);
    const MainWindowForm& form = reopened.window->form();
    EXPECT_EQ(form.Text(ControlId::UserName), L"张三");
    EXPECT_EQ(form.Text(ControlId::PublisherBlacklist), L"李四");
    EXPECT_TRUE(form.Checked(ControlId::SoundAlert));
    EXPECT_TRUE(form.ZoneChecked(1));
    // Text fields read back as GBK bytes; the ASCII password is the same in either encoding, so it
    // is compared directly.
    EXPECT_EQ(reopened.live.Text(&Settings::userName), G("张三"));
    EXPECT_EQ(reopened.live.Text(&Settings::password), "demo123");
    EXPECT_TRUE(reopened.live.Zone(1));
    EXPECT_TRUE(reopened.live.Flag(&Settings::soundAlert));
  }
}

// The dialog's starting folder must end in \WAV. A chosen file fills the box and reaches the live
// sound path.
TEST(SettingsBinding, TheSoundDialogOpensInTheWavFolderAndACancelKeepsThePath) {
  WindowFixture fixture;
  fixture.Type(ControlId::SoundPath, L"C:\\old.wav");
  fixture.boxes.chosenFile = L"C:\\声音\\新.wav";
  fixture.window->ChooseSoundFileClicked();
  EXPECT_EQ(fixture.window->form().Text(ControlId::SoundPath), L"C:\\声音\\新.wav");
  EXPECT_TRUE(fixture.boxes.askedDirectory.ends_with(L"\\WAV")) << Utf8FromWide(fixture.boxes.askedDirectory);
  // An empty chosenFile makes the next dialog return no file, as a cancel does, so both the box
  // and the live setting must keep the last chosen path.
  fixture.boxes.chosenFile.clear();
  fixture.window->ChooseSoundFileClicked();
  EXPECT_EQ(fixture.window->form().Text(ControlId::SoundPath), L"C:\\声音\\新.wav");
  EXPECT_EQ(fixture.live.Text(&Settings::soundPath), G("C:\\声音\\新.wav"));
}

}  // namespace
}  // namespace velkor::win::testing
