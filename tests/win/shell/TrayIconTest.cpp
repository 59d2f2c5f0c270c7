// SPDX-License-Identifier: MIT
// The tray icon on a hidden window: the record handed to the shell, the flashing driven
// tick by tick (and once by the real timer), the balloons, the clicks and the menu. What
// the shell makes of the record is not looked at: there may be no tray to show it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "IconPicture.h"
#include "TestWindow.h"
#include "win/tray/BuiltInIcons.h"
#include "win/tray/TrayIcon.h"
#include "win/tray/TrayMenu.h"

namespace velkor::win {
namespace {

using testing::PictureOf;
using testing::TestWindow;

constexpr wchar_t kTip[] = L"Velkor维柯网平台抢任务系统V3.0";
constexpr DWORD kWaitMs = 5000;
constexpr UINT kFastPeriodMs = 10;

std::vector<std::string> Repeated(const std::vector<std::string>& unit, int times) {
  std::vector<std::string> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(true); }
  void TearDown() override {
    m_tray.reset();
    m_window.reset();
  }

  void Make(bool withSmallIcon, std::wstring_view tip = kTip) {
    m_tray.reset();
    m_window = std::make_unique<TestWindow>(withSmallIcon);
    ASSERT_NE(m_window->handle(), nullptr) << "no window: Wine needs an X display (DISPLAY)";
    m_window->SetHandler([this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
      if (!m_tray) return false;
      const bool taken = m_tray->HandleMessage(message, wParam, lParam, result);
      if (message == WM_TIMER && wParam == TrayIcon::kFlashTimer) m_tickIcons.push_back(PictureOf(m_tray->currentIcon()));
      return taken;
    });
    TrayIcon::Reactions reactions;
    reactions.restore = [this] { ++m_restores; };
    reactions.minimise = [this] { ++m_minimises; };
    reactions.exit = [this] { ++m_exits; };
    m_tray = std::make_unique<TrayIcon>(m_window->handle(), tip, std::move(reactions));
  }

  HWND window() const { return m_window->handle(); }
  const NOTIFYICONDATAW& record() const { return m_tray->record(); }
  std::string Shown() const { return PictureOf(m_tray->currentIcon()); }

  // One flash tick as the timer delivers it; the icon shown after it.
  std::string Tick() {
    SendMessageW(window(), WM_TIMER, TrayIcon::kFlashTimer, 0);
    return Shown();
  }
  std::vector<std::string> Ticks(int count) {
    std::vector<std::string> shown;
    for (int i = 0; i < count; ++i) shown.push_back(Tick());
    return shown;
  }
  LRESULT Click(UINT mouseMessage) {
    return SendMessageW(window(), TrayIcon::kCallbackMessage, 1, static_cast<LPARAM>(mouseMessage));
  }

  std::unique_ptr<TestWindow> m_window;
  std::unique_ptr<TrayIcon> m_tray;
  std::vector<std::string> m_tickIcons;  // after each flash tick the window received
  int m_restores = 0;
  int m_minimises = 0;
  int m_exits = 0;
};

TEST_F(TrayIconTest, AddsTheWindowsSmallIconWithTheTip) {
  ASSERT_TRUE(m_tray->shown());
  EXPECT_EQ(record().cbSize, sizeof(NOTIFYICONDATAW));
  EXPECT_EQ(record().hWnd, window());
  EXPECT_EQ(record().uID, 1u);
  EXPECT_EQ(record().uFlags, 7u);
  EXPECT_EQ(record().uCallbackMessage, 123456u);
  EXPECT_EQ(std::wstring(record().szTip), kTip);
  EXPECT_EQ(record().dwState, 0u);
  EXPECT_EQ(record().dwStateMask, 0u);
  EXPECT_EQ(Shown(), "normal");
  // The tray's own copy: the window may drop its icon while the tray still shows it.
  EXPECT_NE(m_tray->currentIcon(), m_window->smallIcon());
}

TEST_F(TrayIconTest, WithoutASmallIconThereIsNoTrayIcon) {
  Make(false);
  EXPECT_FALSE(m_tray->shown());
  EXPECT_EQ(m_tray->currentIcon(), nullptr);
  m_tray->FlashForWonTask();
  m_tray->ShowBalloon(L"任务提示", L"x", NIIF_INFO, 6000, true);
  EXPECT_EQ(Tick(), "none");
  EXPECT_EQ(Click(WM_LBUTTONDOWN), 0);
  EXPECT_EQ(m_restores, 0);
  // Nothing is taken: the window sees its own messages.
  EXPECT_EQ(m_window->passedOn().back(), TrayIcon::kCallbackMessage);
}

TEST_F(TrayIconTest, AWonTaskFlashesFortyTicksRedFirstThenTheNormalIcon) {
  m_tray->FlashForWonTask();
  EXPECT_EQ(Shown(), "normal");
  std::vector<std::string> expected = Repeated({"red", "yellow"}, 20);
  expected.back() = "normal";  // the 40th tick shows yellow and ends the flashing
  EXPECT_EQ(Ticks(40), expected);
  EXPECT_EQ(record().uFlags, 7u);
  // Ended: a late tick changes nothing.
  EXPECT_EQ(Ticks(3), Repeated({"normal"}, 3));
  // The phase went back with the end: the next flashing starts on red again.
  m_tray->FlashForWonTask();
  EXPECT_EQ(Ticks(2), (std::vector<std::string>{"red", "yellow"}));
}

TEST_F(TrayIconTest, AFlashingRestartedMidwayGoesOnWithTheOtherColour) {
  m_tray->FlashForWonTask();
  EXPECT_EQ(Tick(), "red");
  // The next won task: the normal icon for an instant, then yellow (the phase was kept).
  m_tray->FlashForWonTask();
  EXPECT_EQ(Shown(), "normal");
  std::vector<std::string> shown = Ticks(40);
  std::vector<std::string> expected = Repeated({"yellow", "red"}, 20);
  expected.back() = "normal";  // a whole 20 flashes from the restart
  EXPECT_EQ(shown, expected);

  // Cut short on yellow after a stop: the next one starts on red.
  m_tray->FlashForWonTask();
  EXPECT_EQ(Ticks(2), (std::vector<std::string>{"red", "yellow"}));
  m_tray->StopFlash();
  EXPECT_EQ(Shown(), "normal");
  EXPECT_EQ(Tick(), "normal");
  m_tray->FlashForWonTask();
  EXPECT_EQ(Tick(), "red");
}

TEST_F(TrayIconTest, NoPositiveFlashCountFlashesUntilStopped) {
  for (const int flashes : {0, -3}) {
    SCOPED_TRACE(flashes);
    m_tray->Flash(flashes, BuiltInFlashIcons());
    EXPECT_EQ(Ticks(1000), Repeated({"red", "yellow"}, 500));
    m_tray->StopFlash();
    EXPECT_EQ(Shown(), "normal");
    EXPECT_EQ(Tick(), "normal");
  }
}

TEST_F(TrayIconTest, FewerThanTwoFilesStopAndShowTheNormalIcon) {
  const std::vector<std::string> files = BuiltInFlashIcons();
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE(count);
    Make(true);
    m_tray->Flash(0, files);
    EXPECT_EQ(Tick(), "red");
    m_tray->Flash(20, std::vector<std::string>(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(count)));
    EXPECT_EQ(Shown(), "normal");
    EXPECT_EQ(Ticks(2), Repeated({"normal"}, 2));
  }
}

TEST_F(TrayIconTest, ADamagedFileFlashesNoIconInItsTurn) {
  std::vector<std::string> files = BuiltInFlashIcons();
  files[0] = "not an icon at all, just some bytes";
  m_tray->Flash(1, files);
  EXPECT_EQ(Tick(), "none");
  EXPECT_EQ(Tick(), "normal");
}

TEST_F(TrayIconTest, TheWindowsTimerDrivesTheFlashingAndItsEnd) {
  m_tray->Flash(2, BuiltInFlashIcons(), kFastPeriodMs);
  ASSERT_TRUE(TestWindow::PumpUntil([this] { return m_tickIcons.size() >= 4; }, kWaitMs));
  EXPECT_EQ(m_tickIcons, (std::vector<std::string>{"red", "yellow", "red", "normal"}));
  // The timer is gone with the end: ten periods bring no tick.
  EXPECT_FALSE(TestWindow::PumpUntil([this] { return m_tickIcons.size() > 4; }, 10 * kFastPeriodMs));
}

TEST_F(TrayIconTest, TheWonTasksBalloonFillsTheInfoFieldsAndHidesItself) {
  const HICON icon = m_tray->currentIcon();
  m_tray->ShowBalloon(L"任务提示", L"您接到一个任了，赶快去看看吧", NIIF_INFO, 6000, true);
  EXPECT_EQ(record().uFlags, static_cast<UINT>(NIF_INFO));
  EXPECT_EQ(std::wstring(record().szInfoTitle), L"任务提示");
  EXPECT_EQ(std::wstring(record().szInfo), L"您接到一个任了，赶快去看看吧");
  EXPECT_EQ(record().dwInfoFlags, static_cast<DWORD>(NIIF_INFO));
  EXPECT_EQ(record().uTimeout, 0u);
  // Neither the icon nor the tip changes for a balloon.
  EXPECT_EQ(m_tray->currentIcon(), icon);
  EXPECT_EQ(std::wstring(record().szTip), kTip);

  // The hide timer's tick empties the balloon.
  EXPECT_EQ(SendMessageW(window(), WM_TIMER, TrayIcon::kBalloonTimer, 0), 0);
  EXPECT_EQ(record().uFlags, static_cast<UINT>(NIF_INFO));
  EXPECT_EQ(std::wstring(record().szInfoTitle), L"");
  EXPECT_EQ(std::wstring(record().szInfo), L"");
  EXPECT_EQ(record().dwInfoFlags, 0u);

  // A flash tick after a balloon is an icon call again.
  m_tray->ShowBalloon(L"t", L"x", NIIF_WARNING, 6000, false);
  m_tray->FlashForWonTask();
  EXPECT_EQ(record().uFlags, 7u);
}

TEST_F(TrayIconTest, TheBalloonHidesAfterItsDisplayTimeCountedFromTheLastOne) {
  constexpr UINT kDisplayMs = 300;
  const auto hidden = [this] { return record().szInfo[0] == L'\0'; };
  m_tray->ShowBalloon(L"一", L"first", NIIF_INFO, kDisplayMs, true);
  // Well inside the first one's time (with room for a slow machine), a second balloon.
  EXPECT_FALSE(TestWindow::PumpUntil(hidden, kDisplayMs / 3));
  const ULONGLONG second = GetTickCount64();
  m_tray->ShowBalloon(L"二", L"second", NIIF_INFO, kDisplayMs, true);
  ASSERT_TRUE(TestWindow::PumpUntil(hidden, kWaitMs));
  EXPECT_GE(GetTickCount64() - second, kDisplayMs * 9 / 10);

  // Without auto-hide it stays.
  m_tray->ShowBalloon(L"三", L"stays", NIIF_INFO, 10, false);
  EXPECT_FALSE(TestWindow::PumpUntil(hidden, 200));
  EXPECT_EQ(std::wstring(record().szInfo), L"stays");
}

TEST_F(TrayIconTest, LongTextsAreCutBetweenCharactersToTheirFields) {
  const std::wstring face = L"\U0001F600";  // one character, two UTF-16 units
  ASSERT_EQ(face.size(), 2u);
  const struct {
    const char* field;
    std::size_t room;  // units before the NUL
  } fields[] = {{"tip", 127}, {"title", 63}, {"text", 255}};
  for (const auto& f : fields) {
    for (const std::size_t before : {f.room - 2, f.room - 1, f.room, f.room + 5}) {
      const std::wstring text = std::wstring(before, L'任') + face + L"尾";
      SCOPED_TRACE(std::string(f.field) + " " + std::to_string(before));
      std::wstring expected = text.substr(0, f.room);
      if (before == f.room - 1) expected.pop_back();  // the pair would be split: it goes whole
      std::wstring got;
      if (std::string(f.field) == "tip") {
        Make(true, text);
        got = record().szTip;
      } else {
        m_tray->ShowBalloon(f.field == std::string("title") ? text : L"t", f.field == std::string("text") ? text : L"t",
                            NIIF_INFO, 6000, false);
        got = f.field == std::string("title") ? record().szInfoTitle : record().szInfo;
      }
      EXPECT_EQ(got, expected);
    }
  }
  // What fits is kept whole.
  m_tray->ShowBalloon(std::wstring(63, L'题'), std::wstring(255, L'文'), NIIF_INFO, 6000, false);
  EXPECT_EQ(std::wstring(record().szInfoTitle), std::wstring(63, L'题'));
  EXPECT_EQ(std::wstring(record().szInfo), std::wstring(255, L'文'));
}

TEST_F(TrayIconTest, ARestartedTaskbarGetsTheIconAgainAndTheWindowHearsOfIt) {
  const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  ASSERT_NE(taskbarCreated, 0u);
  m_tray->FlashForWonTask();
  EXPECT_EQ(Tick(), "red");
  m_tray->ShowBalloon(L"任务提示", L"x", NIIF_INFO, 6000, false);
  SendMessageW(window(), taskbarCreated, 0, 0);
  // Re-added as it shows now: the icon with its tip and callback, whatever the last call was.
  EXPECT_EQ(record().uFlags, 7u);
  EXPECT_EQ(Shown(), "red");
  EXPECT_EQ(std::wstring(record().szTip), kTip);
  EXPECT_EQ(m_window->passedOn().back(), taskbarCreated);
}

TEST_F(TrayIconTest, ClicksRestoreAndMinimise) {
  const struct {
    const char* name;
    UINT mouse;
    bool minimised;
    int restores;
    int minimises;
  } cases[] = {
      {"left click restores", WM_LBUTTONDOWN, false, 1, 0},
      {"left click restores a minimised window", WM_LBUTTONDOWN, true, 1, 0},
      {"middle click minimises", WM_MBUTTONDOWN, false, 0, 1},
      {"middle click on a minimised window does nothing", WM_MBUTTONDOWN, true, 0, 0},
      {"left button up does nothing", WM_LBUTTONUP, false, 0, 0},
      {"double click does nothing", WM_LBUTTONDBLCLK, false, 0, 0},
      {"mouse move does nothing", WM_MOUSEMOVE, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShowWindow(window(), c.minimised ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
    ASSERT_EQ(IsIconic(window()) != FALSE, c.minimised);
    const std::size_t passedOn = m_window->passedOn().size();
    EXPECT_EQ(Click(c.mouse), 0);
    EXPECT_EQ(m_restores, c.restores);
    EXPECT_EQ(m_minimises, c.minimises);
    EXPECT_EQ(m_exits, 0);
    // The callback message is the tray's: the window never sees it.
    EXPECT_EQ(m_window->passedOn().size(), passedOn);
    m_restores = m_minimises = 0;
  }
}

// The menu is modal: a thread timer finds it open, reads its item and presses keys.
struct MenuRobot {
  static inline std::wstring item;
  static inline std::vector<WPARAM> keys;
  static inline int tries = 0;

  static void CALLBACK Act(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (menu == nullptr || !IsWindowVisible(menu)) {
      // Bounded: a menu that never shows is ended rather than waited for.
      if (++tries > 200) {
        KillTimer(nullptr, timer);
        EndMenu();
      }
      return;
    }
    KillTimer(nullptr, timer);
    auto* popup = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
    wchar_t text[64]{};
    if (popup != nullptr && GetMenuItemCount(popup) == 1) GetMenuStringW(popup, 0, text, 64, MF_BYPOSITION);
    item = text;
    for (const WPARAM key : keys) PostMessageW(menu, WM_KEYDOWN, key, 0);
  }

  static void Start(std::vector<WPARAM> pressed) {
    item.clear();
    tries = 0;
    keys = std::move(pressed);
    SetTimer(nullptr, 0, 20, &Act);
  }
};

TEST_F(TrayIconTest, TheRightButtonsMenuOffersToExit) {
  MenuRobot::Start({VK_DOWN, VK_RETURN});
  EXPECT_EQ(Click(WM_RBUTTONDOWN), 0);
  EXPECT_EQ(MenuRobot::item, kTrayExitItem);
  EXPECT_EQ(m_exits, 1);

  // Closed without a choice (Escape, as a click elsewhere closes it): nothing happens.
  MenuRobot::Start({VK_ESCAPE});
  EXPECT_EQ(Click(WM_RBUTTONDOWN), 0);
  EXPECT_EQ(MenuRobot::item, kTrayExitItem);
  EXPECT_EQ(m_exits, 1);
  EXPECT_EQ(m_restores + m_minimises, 0);
}

TEST_F(TrayIconTest, RemovedTheIconTakesNoMoreMessages) {
  m_tray->FlashForWonTask();
  m_tray->Remove();
  EXPECT_FALSE(m_tray->shown());
  EXPECT_EQ(m_tray->currentIcon(), nullptr);
  m_tray->Remove();  // idempotent
  LRESULT result = 0;
  EXPECT_FALSE(m_tray->HandleMessage(WM_TIMER, TrayIcon::kFlashTimer, 0, result));
  EXPECT_FALSE(m_tray->HandleMessage(TrayIcon::kCallbackMessage, 1, WM_LBUTTONDOWN, result));
  EXPECT_EQ(m_restores, 0);
  // Its timers went with it.
  EXPECT_FALSE(TestWindow::PumpUntil([this] { return !m_tickIcons.empty(); }, 3 * TrayIcon::kDefaultFlashPeriodMs));
}

}  // namespace
}  // namespace velkor::win
