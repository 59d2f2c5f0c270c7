// SPDX-License-Identifier: MIT
// The window with the real engine against the fake platform on 127.0.0.1: Start logs in,
// a won task shows red in both logs and is announced, the button follows the work's
// states, a refused login's box is waited for, and closing the window ends the work.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "WindowTestSupport.h"
#include "engine/Engine.h"
#include "support/RecordingClockSetter.h"
#include "tools/fake-platform/FakePlatform.h"
#include "win/ExitSequence.h"
#include "win/WideText.h"
#include "win/WindowEngineEvents.h"

namespace velkor::win::testing {
namespace {

using namespace std::chrono_literals;

// Waits in tens of milliseconds keep a whole run short. A fixed date means anything in the engine
// that depends on today sees the same day on every run.
engine::EngineConfig ShortWaitsConfig(const std::string& baseUrl, const std::filesystem::path& runDirectory) {
  engine::EngineConfig config;
  config.baseUrl = baseUrl;
  config.runDirectory = runDirectory;
  config.request.timeout = 5s;
  config.pacing.throttlePause = 20ms;
  config.pacing.perDelaySecond = 10ms;
  config.pacing.idlePassPause = 5ms;
  config.pacing.claimRetryWait = 30ms;
  config.today = [] { return grabbing::LocalDate{2010, 6, 21}; };
  return config;
}

// The deposit of 50.00 lies inside the 0 to 1000 range that FillWorkingSettings types, and the
// listing is in area 1.
fake::TaskSpec Task(const char* publisher) {
  fake::TaskSpec listing;
  listing.area = 1;
  listing.publisher = publisher;
  listing.deposit = "50.00";
  return listing;
}

// The program's pieces around the real engine, wired as the program wires them, with
// short waits and a recorded clock.
struct EngineProgram {
  // Members initialize in declaration order, so the platform is listening before the fixture takes
  // its URL. The events object is built before the engine that refers to it, and the exit sequence
  // after the engine whose work it stops.
  EngineProgram() : fixture(platform.baseUrl()) {
    // The callback passed as the window's target counts announcements, which the won-task test
    // expects to be exactly one.
    events = std::make_unique<WindowEngineEvents>(fixture.window->queue(),
                                                  fixture.window->Targets([this] { ++announcements; }));
    engine = std::make_unique<engine::Engine>(*events, fixture.live,
                                              ShortWaitsConfig(platform.baseUrl(), fixture.directory.path()), clock);
    engine->LoadPublisherHistory();
    exit = std::make_unique<ExitSequence>(
        *fixture.window, engine->work(), [this] { ++trayRemovals; }, 1);
    // Routes the window's Start button to the work and its close request to the exit sequence, as
    // the program does.
    fixture.window->hooks.startClicked = [this] { engine->work().OnStartClicked(); };
    fixture.window->hooks.closeRequested = [this] { exit->Begin(); };
    // Opens on the work page, where the Start button and both logs are.
    fixture.window->form().ShowPage(1);
  }

  ~EngineProgram() {
    // Stop is requested even when no work ran or it has already ended. The pump's result is
    // ignored so the destructor always goes on to join.
    engine->work().RequestStop();
    // The work's last events need the window's thread.
    static_cast<void>(PumpUntil([this] { return !engine->work().IsWorkRunning(); }));
    engine->work().JoinWork();
  }

  // The account the fake platform knows, Taobao, zone 0, the first praise mode, any deposit.
  void FillWorkingSettings(const wchar_t* target) {
    fixture.Type(ControlId::UserName, L"demo");
    fixture.Type(ControlId::Password, L"demo123");
    fixture.Type(ControlId::TakerAccount, L"buyer");
    fixture.Type(ControlId::DepositMin, L"0");
    fixture.Type(ControlId::DepositMax, L"1000");
    fixture.Type(ControlId::TargetCount, target);
    fixture.Type(ControlId::PerPublisherLimit, L"5");
    HWND shop = fixture.Control(ControlId::ShopArea);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the test sends that notification to the parent
    // itself, and the form reacts as if the user had picked the shop area.
    SendMessageW(shop, CB_SETCURSEL, 1, 0);
    SendMessageW(GetParent(shop), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(shop), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(shop));
    fixture.window->form().SetZoneChecked(0, true);
    // Clicking the praise check box selects the first praise mode.
    SendMessageW(fixture.Control(ControlId::PraiseNowText), BM_CLICK, 0, 0);
  }

  void ClickStart() { SendMessageW(fixture.Control(ControlId::StartButton), BM_CLICK, 0, 0); }
  [[nodiscard]] std::wstring StartCaption() const { return fixture.window->form().Text(ControlId::StartButton); }

  fake::FakePlatform platform;
  WindowFixture fixture;
  velkor::testing::RecordingClockSetter clock;
  int announcements = 0;
  int trayRemovals = 0;
  std::unique_ptr<WindowEngineEvents> events;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<ExitSequence> exit;
};

TEST(EngineWindow, StartLogsInAndAWonTaskShowsRedInBothLogsAndIsAnnounced) {
  EngineProgram program;
  ASSERT_TRUE(program.platform.listening());
  // A target of one task: the work ends by itself after the first win.
  program.FillWorkingSettings(L"1");
  program.platform.AddTask(Task("seller_a"));

  program.ClickStart();
  // The button turns into the stop caption as soon as Start is clicked, before any task is won.
  EXPECT_EQ(program.StartCaption(), L"停止工作(&W)");
  // The target of one task ends the work by itself.
  ASSERT_TRUE(PumpUntil([&] { return program.fixture.window->form().Text(ControlId::GrabbedCount) == L"1"; }))
      << Utf8FromWide(LogText(program.fixture.Control(ControlId::ActivityLog)));
  ASSERT_TRUE(PumpUntil([&] { return !program.engine->work().IsWorkRunning(); }));
  EXPECT_EQ(program.StartCaption(), L"开始工作(&W)");
  EXPECT_TRUE(IsWindowEnabled(program.fixture.Control(ControlId::StartButton)));

  HWND activity = program.fixture.Control(ControlId::ActivityLog);
  HWND accepted = program.fixture.Control(ControlId::AcceptedList);
  const std::wstring log = LogText(activity);
  EXPECT_TRUE(log.starts_with(L"准备就绪，开始扫描。。。。\r")) << Utf8FromWide(log);
  // Checks the red colour both at the log's first character and at the start of the won-task line.
  EXPECT_EQ(FormatAt(activity, 0).crTextColor, RGB(255, 0, 0));
  const std::size_t won = log.find(L"此任务乎合条件已经接手\r继续扫描......\r");
  ASSERT_NE(won, std::wstring::npos) << Utf8FromWide(log);
  EXPECT_EQ(FormatAt(activity, static_cast<LONG>(won)).crTextColor, RGB(255, 0, 0));
  EXPECT_TRUE(log.ends_with(L"您已经达到您规定的任务数了!!\r")) << Utf8FromWide(log);
  const std::wstring list = LogText(accepted);
  EXPECT_TRUE(list.starts_with(L"姓名：seller_a 订单号：")) << Utf8FromWide(list);
  EXPECT_EQ(FormatAt(accepted, 0).crTextColor, RGB(255, 0, 0));
  EXPECT_EQ(program.announcements, 1);
  // A successful run raises no message box.
  EXPECT_TRUE(program.fixture.boxes.boxes.empty());
}

// The fake platform does not know "nobody", so the login is refused. The work ends only after its
// single box has been shown, and the button returns to idle.
TEST(EngineWindow, AWrongUserNamesBoxIsWaitedForAndTheButtonIsIdleAgain) {
  EngineProgram program;
  program.FillWorkingSettings(L"1");
  program.fixture.Type(ControlId::UserName, L"nobody");
  program.ClickStart();
  ASSERT_TRUE(PumpUntil([&] { return !program.engine->work().IsWorkRunning(); }));
  ASSERT_EQ(program.fixture.boxes.boxes.size(), 1u);
  EXPECT_EQ(program.fixture.boxes.boxes[0].title, L"信息：");
  EXPECT_EQ(program.StartCaption(), L"开始工作(&W)");
}

TEST(EngineWindow, ClosingTheWindowWhileScanningEndsTheWorkThenTheWindow) {
  EngineProgram program;
  // A target of nine with no task listed keeps the work scanning, so the close meets running work.
  program.FillWorkingSettings(L"9");
  program.ClickStart();
  ASSERT_TRUE(
      PumpUntil([&] { return LogText(program.fixture.Control(ControlId::ActivityLog)).starts_with(L"准备就绪"); }));
  ASSERT_TRUE(program.engine->work().IsWorkRunning());

  HWND window = program.fixture.window->handle();
  // SendMessageW returns only after the close is handled, so the checks just after it see the exit
  // sequence's immediate steps.
  SendMessageW(window, WM_CLOSE, 0, 0);
  // At once: the tray icon goes and the window hides; the work is asked to stop.
  EXPECT_EQ(program.trayRemovals, 1);
  EXPECT_FALSE(IsWindowVisible(window));
  // The window is destroyed only once the work has ended, which takes pumping.
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
  EXPECT_FALSE(program.engine->work().IsWorkRunning());
  EXPECT_TRUE(program.exit->started());
}

TEST(EngineWindow, ClosingTheWindowWithoutWorkEndsItAtOnce) {
  EngineProgram program;
  HWND window = program.fixture.window->handle();
  SendMessageW(window, WM_CLOSE, 0, 0);
  // With no work running, the close destroys the window before SendMessageW returns.
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace velkor::win::testing
