// SPDX-License-Identifier: MIT
// "通知设置" worked as a user works it: filled, saved (the same file as the notify code
// writes for the same fields) and opened again; a refusal said in the dialog with nothing
// written; the test send on its thread with its outcome in the status line.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "DialogRobot.h"
#include "notify/TestNotification.h"
#include "support/TempDir.h"
#include "system/WideText.h"
#include "win/dialogs/DialogControlIds.h"
#include "win/dialogs/NotifySettingsDialog.h"

namespace velkor::win {
namespace {

namespace ids = dialog_ids;
using testing::DialogRobot;
using testing::Press;
using testing::StaticTextColour;
using testing::TextOf;

constexpr wchar_t kTitle[] = L"通知设置";
// The colour the dialog gives a status that names a problem. The tests compare the status colour
// with it.
constexpr COLORREF kProblemColour = RGB(0xC0, 0x00, 0x00);

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class NotifySettingsDialogTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return m_dir.path() / "Configuration.dll"; }

  // Opens the dialog with the robot at work; the settings each "保存" handed on.
  std::vector<notify::NotifySettings> Run(std::vector<DialogRobot::Step> steps,
                                          notify::ChannelOptions options = {}) {
    std::vector<notify::NotifySettings> saved;
    // Made before the dialog opens, since ShowNotifySettingsDialog blocks until the dialog closes.
    DialogRobot robot(kTitle, std::move(steps));
    ShowNotifySettingsDialog(
        nullptr, File(), m_store, [&saved](const notify::NotifySettings& s) { saved.push_back(s); }, options);
    EXPECT_TRUE(robot.finished()) << "the robot did not get through the dialog";
    return saved;
  }

  velkor::testing::TempDir m_dir;
  settings::MemoryPasswordStore m_store;
};

// Values for the fields that have boxes in the dialog, including non-ASCII text and a minutes
// value other than the 5 a fresh dialog shows.
notify::NotifySettings Filled() {
  notify::NotifySettings s;
  s.webhookUrl = "https://ntfy.sh/维柯";
  s.webhookHeader = "Authorization: Bearer tk-9";
  s.mailServer = "smtp://smtp.example.com:587";
  s.mailUser = "me@example.com";
  s.mailPassword = "密码pw";
  s.mailRecipients = "a@example.org,b@example.org";
  s.desktop = true;
  s.unreachableMinutes = 9;
  return s;
}

// Puts UTF-8 text into a box as UTF-16, the way typed text sits there.
void Type(HWND dialog, int id, const std::string& utf8) {
  SetDlgItemTextW(dialog, id, system::WideFromUtf8(utf8).c_str());
}

TEST_F(NotifySettingsDialogTest, SavedFieldsWriteWhatTheNotifyCodeWritesAndComeBackOnOpening) {
  const notify::NotifySettings filled = Filled();
  std::wstring minutesAtFirst;
  bool secretsHidden = false;
  const auto saved = Run({[&](HWND d) {
    // Read before any change: the value shown when the settings file is fresh.
    minutesAtFirst = TextOf(d, ids::kUnreachableMinutes);
    secretsHidden = (GetWindowLongW(GetDlgItem(d, ids::kWebhookHeader), GWL_STYLE) & ES_PASSWORD) != 0 &&
                    (GetWindowLongW(GetDlgItem(d, ids::kMailPassword), GWL_STYLE) & ES_PASSWORD) != 0;
    Type(d, ids::kWebhook, filled.webhookUrl);
    Type(d, ids::kWebhookHeader, filled.webhookHeader);
    Type(d, ids::kMailServer, filled.mailServer);
    Type(d, ids::kMailUser, filled.mailUser);
    Type(d, ids::kMailPassword, filled.mailPassword);
    Type(d, ids::kMailRecipients, filled.mailRecipients);
    // A click toggles the check box, so saved[0] equals filled only if the box starts unchecked.
    Press(d, ids::kDesktop);
    Type(d, ids::kUnreachableMinutes, "9");
    Press(d, IDOK);
    return true;
  }});
  EXPECT_EQ(minutesAtFirst, L"5");
  EXPECT_TRUE(secretsHidden);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], filled);

  // Byte for byte what the notify code writes for the same fields, secrets in the store.
  settings::MemoryPasswordStore otherStore;
  const std::filesystem::path other = m_dir.path() / "other.dll";
  ASSERT_TRUE(notify::SaveNotifySettings(other, filled, otherStore).ok);
  const std::string bytes = FileBytes(File());
  EXPECT_EQ(bytes, FileBytes(other));
  // The header's token is absent from the file, and both stores end with the same entries.
  EXPECT_EQ(bytes.find("tk-9"), std::string::npos);
  EXPECT_EQ(m_store.entries(), otherStore.entries());

  notify::NotifySettings shown;
  const auto again = Run({[&](HWND d) {
    shown.webhookUrl = system::Utf8FromWide(TextOf(d, ids::kWebhook));
    shown.webhookHeader = system::Utf8FromWide(TextOf(d, ids::kWebhookHeader));
    shown.mailServer = system::Utf8FromWide(TextOf(d, ids::kMailServer));
    shown.mailUser = system::Utf8FromWide(TextOf(d, ids::kMailUser));
    shown.mailPassword = system::Utf8FromWide(TextOf(d, ids::kMailPassword));
    shown.mailRecipients = system::Utf8FromWide(TextOf(d, ids::kMailRecipients));
    shown.desktop = IsDlgButtonChecked(d, ids::kDesktop) == BST_CHECKED;
    // std::stoi throws on an empty box, which fails the test.
    shown.unreachableMinutes = std::stoi(TextOf(d, ids::kUnreachableMinutes));
    Press(d, IDCANCEL);
    return true;
  }});
  // Cancelling hands nothing on.
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(shown, filled);
}

TEST_F(NotifySettingsDialogTest, MinutesOutsideTheirRangeAreTakenAtTheNearestEnd) {
  // Typing 0 is saved as 1, and 99999 is saved as kMostUnreachableMinutes. Either way the save
  // still happens exactly once.
  for (const auto& [typed, kept] : {std::pair{"0", 1}, std::pair{"99999", notify::kMostUnreachableMinutes}}) {
    SCOPED_TRACE(typed);
    // The typed text is captured by value as a std::string for the step to use.
    const auto saved = Run({[typed = std::string(typed)](HWND d) {
      Type(d, ids::kUnreachableMinutes, typed);
      Press(d, IDOK);
      return true;
    }});
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].unreachableMinutes, kept);
  }
}

TEST_F(NotifySettingsDialogTest, ARefusedValueIsNamedInRedAndNothingIsWritten) {
  notify::NotifySettings refused;
  refused.mailUser = "me😀@example.com";
  // The notify code's own check supplies the expected error, and the dialog must show exactly this
  // text.
  const std::optional<std::string> why = notify::CheckNotifySettings(refused);
  ASSERT_TRUE(why.has_value());

  std::wstring status;
  COLORREF colour = 0;
  bool stillOpen = false;
  const auto saved = Run({[&](HWND d) {
                            Type(d, ids::kMailUser, refused.mailUser);
                            Press(d, IDOK);
                            return true;
                          },
                          [&](HWND d) {
                            // After a refusal the dialog stays open, and this second step finds it
                            // on a later tick.
                            stillOpen = IsWindowVisible(d) != FALSE;
                            status = TextOf(d, ids::kNotifyStatus);
                            colour = StaticTextColour(d, ids::kNotifyStatus);
                            Press(d, IDCANCEL);
                            return true;
                          }});
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(status, system::WideFromUtf8(*why));
  // The error starts with the field's label in corner brackets.
  EXPECT_EQ(status.rfind(L"「邮件用户」", 0), 0u);
  EXPECT_EQ(colour, kProblemColour);
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(NotifySettingsDialogTest, TheTestSendRunsOnItsOwnThreadAndSaysItsOutcome) {
  notify::ChannelOptions options;
  // These timeouts keep the test send well inside the robot's 20-second default deadline.
  options.connectTimeout = std::chrono::milliseconds(3000);
  options.totalTimeout = std::chrono::milliseconds(5000);
  notify::NotifySettings nothing;
  notify::NotifySettings refusedWebhook;
  // Nobody listens on port 1: the connection is refused at once.
  refusedWebhook.webhookUrl = "http://127.0.0.1:1/velkor";
  // Two cases: no channel filled, and a webhook that is refused at once. Each is compared with a
  // direct SendTestNotification that uses the same options.
  for (const notify::NotifySettings& fields : {nothing, refusedWebhook}) {
    SCOPED_TRACE(fields.webhookUrl);
    const notify::TestNotificationResult direct = notify::SendTestNotification(fields, options);
    // Both cases give a message, so there is always an outcome text to compare.
    ASSERT_FALSE(direct.message.empty());

    std::wstring sending;
    bool buttonOffWhileSending = false;
    COLORREF sendingColour = 0;
    std::wstring outcome;
    COLORREF outcomeColour = 0;
    const auto saved = Run({[&](HWND d) {
                              Type(d, ids::kWebhook, fields.webhookUrl);
                              Press(d, ids::kSendTest);
                              // The click returns before the send has ended.
                              sending = TextOf(d, ids::kNotifyStatus);
                              sendingColour = StaticTextColour(d, ids::kNotifyStatus);
                              buttonOffWhileSending = !IsWindowEnabled(GetDlgItem(d, ids::kSendTest));
                              return true;
                            },
                            [&](HWND d) {
                              // Returns false until the button is enabled again, which marks the
                              // end of the send; the robot calls this step again on each tick.
                              if (!IsWindowEnabled(GetDlgItem(d, ids::kSendTest))) return false;
                              outcome = TextOf(d, ids::kNotifyStatus);
                              outcomeColour = StaticTextColour(d, ids::kNotifyStatus);
                              Press(d, IDCANCEL);
                              return true;
                            }},
                           options);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(sending, L"正在发送测试通知……");
    EXPECT_NE(sendingColour, kProblemColour);
    EXPECT_TRUE(buttonOffWhileSending);
    // curl's words carry how long the refusal took ("after 1 ms"), which differs by a moment.
    const auto withoutTimes = [](const std::wstring& text) {
      return std::regex_replace(text, std::wregex(LR"(\d+ ms)"), L"N ms");
    };
    EXPECT_EQ(withoutTimes(outcome), withoutTimes(system::WideFromUtf8(direct.message)));
    // The status is shown in the problem colour exactly when the send failed.
    EXPECT_EQ(outcomeColour == kProblemColour, !direct.ok);
    // A test send writes no settings file.
    EXPECT_FALSE(std::filesystem::exists(File()));
  }
}

}  // namespace
}  // namespace velkor::win
