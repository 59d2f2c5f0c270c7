// SPDX-License-Identifier: MIT
// "网络设置": the proxy saved as the settings code writes it, opened again, refused with
// nothing written, and the environment's proxy named in the note.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "DialogRobot.h"
#include "settings/ProxySettings.h"
#include "support/TempDir.h"
#include "system/WideText.h"
#include "win/dialogs/DialogControlIds.h"
#include "win/dialogs/NetworkSettingsDialog.h"

namespace velkor::win {
namespace {

namespace ids = dialog_ids;
using testing::DialogRobot;
using testing::Press;
using testing::TextOf;

// The robot finds the dialog by this exact title.
constexpr wchar_t kTitle[] = L"网络设置";

// The whole file as bytes; a missing file gives an empty string.
std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class NetworkSettingsDialogTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return m_dir.path() / "Configuration.dll"; }

  // The robot is made before the dialog opens, because the Show call returns only when the dialog
  // closes. The robot's timer runs the steps inside the dialog's loop, and saved collects one
  // setting for each save.
  std::vector<settings::ProxySetting> Run(std::vector<DialogRobot::Step> steps, const std::string& environment = "") {
    std::vector<settings::ProxySetting> saved;
    DialogRobot robot(kTitle, std::move(steps));
    ShowNetworkSettingsDialog(nullptr, File(), m_store, environment,
                              [&saved](const settings::ProxySetting& s) { saved.push_back(s); });
    // If the steps did not finish, the robot ended the dialog at its deadline.
    EXPECT_TRUE(robot.finished()) << "the robot did not get through the dialog";
    return saved;
  }

  velkor::testing::TempDir m_dir;
  // No store answers: the password goes into the file, where the test can see it.
  settings::MemoryPasswordStore m_store{false};
};

TEST_F(NetworkSettingsDialogTest, ASavedProxyIsWrittenAsTheSettingsCodeWritesItAndShownAgain) {
  const settings::ProxySetting expected{"http://alice@proxy.example:3128", "秘密pw"};
  bool passwordHidden = false;
  const auto saved = Run({[&](HWND d) {
    // Read before typing: the password box must be masked.
    passwordHidden = (GetWindowLongW(GetDlgItem(d, ids::kProxyPassword), GWL_STYLE) & ES_PASSWORD) != 0;
    // Blanks around the address are not kept, ideographic ones included.
    SetDlgItemTextW(d, ids::kProxy, L" \thttp://alice@proxy.example:3128\u3000 ");
    SetDlgItemTextW(d, ids::kProxyPassword, L"秘密pw");
    Press(d, IDOK);
    return true;
  }});
  EXPECT_TRUE(passwordHidden);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], expected);

  // This store does not answer either, so both files hold the password and can be compared byte
  // for byte.
  settings::MemoryPasswordStore otherStore(false);
  const std::filesystem::path other = m_dir.path() / "other.dll";
  ASSERT_TRUE(settings::SaveProxySetting(other, expected, otherStore).ok);
  EXPECT_EQ(FileBytes(File()), FileBytes(other));

  settings::ProxySetting shown;
  // The second opening only reads the fields back and cancels. Cancelling hands nothing on, so the
  // list stays empty.
  EXPECT_TRUE(Run({[&](HWND d) {
                shown = {system::Utf8FromWide(TextOf(d, ids::kProxy)),
                         system::Utf8FromWide(TextOf(d, ids::kProxyPassword))};
                Press(d, IDCANCEL);
                return true;
              }})
                  .empty());
  EXPECT_EQ(shown, expected);
}

TEST_F(NetworkSettingsDialogTest, ARefusedProxyIsSaidAndNothingIsWritten) {
  // SaveProxySetting itself refuses each proxy first, and the dialog's status must show that same
  // error text.
  for (const std::string proxy : {"ftp://proxy.example:21", "http://alice:pw@proxy.example:3128", "http://代理:1"}) {
    SCOPED_TRACE(proxy);
    settings::MemoryPasswordStore otherStore(false);
    const settings::ProxySaveResult direct =
        settings::SaveProxySetting(m_dir.path() / "never.dll", {proxy, ""}, otherStore);
    ASSERT_FALSE(direct.ok);
    std::wstring status;
    const auto saved = Run({[&](HWND d) {
                              SetDlgItemTextW(d, ids::kProxy, system::WideFromUtf8(proxy).c_str());
                              Press(d, IDOK);
                              return true;
                            },
                            [&](HWND d) {
                              status = TextOf(d, ids::kNetworkStatus);
                              Press(d, IDCANCEL);
                              return true;
                            }});
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(status, system::WideFromUtf8(direct.error));
    // Neither the dialog nor the direct call wrote a file.
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "never.dll"));
  }
}

TEST_F(NetworkSettingsDialogTest, TheNoteNamesTheEnvironmentsProxy) {
  // The expected note, with the environment's proxy inside the parentheses.
  const auto note = [](const std::wstring& now) {
    return L"连接平台、校时和发送通知都经过这个代理；留空时按环境变量 http_proxy、https_proxy、all_proxy 决定（现在：" +
           now +
           L"），no_proxy 列出的主机直接连接。代理密码保存在系统的密钥环里；没有密钥环时保存在设置文件中（只有您本人可读）。";
  };
  for (const auto& [environment, now] :
       {std::pair<std::string, std::wstring>{"", L"不用代理"}, {"proxy.example:3128", L"proxy.example:3128"}}) {
    std::wstring shown;
    Run(
        {[&](HWND d) {
          shown = TextOf(d, ids::kNetworkNote);
          Press(d, IDCANCEL);
          return true;
        }},
        environment);
    EXPECT_EQ(shown, note(now));
  }
}

}  // namespace
}  // namespace velkor::win
