// SPDX-License-Identifier: MIT
// The program's parts around the window: one copy per run directory, the fatal error
// box's text, which addresses reach the shell, the Start button's looks, and events from
// another thread carried out on the window's thread in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "WindowTestSupport.h"
#include "support/TempDir.h"
#include "win/FatalErrorHandler.h"
#include "win/SingleInstance.h"
#include "win/WebPage.h"
#include "win/WideText.h"
#include "win/WindowEngineEvents.h"

namespace velkor::win::testing {
namespace {

// Checks the name InstanceMutexName builds from a run directory and the SingleInstance that holds
// it. Two spellings of one folder give the same name, and another folder gives a different one, so
// only a second holder of the same directory is refused.
TEST(SingleInstance, ASecondCopyOnTheSameRunDirectoryIsRefusedAnotherDirectoryIsNot) {
  velkor::testing::TempDir one;
  velkor::testing::TempDir other;
  const std::wstring name = InstanceMutexName(one.path());
  EXPECT_TRUE(name.starts_with(L"Local\\Velkor维柯网平台抢任务系统V3.0-"));
  // The part after the prefix has a fixed length: the name is always the prefix's length plus 16,
  // whatever the length of the temporary path.
  EXPECT_EQ(name.size(), std::wstring(L"Local\\Velkor维柯网平台抢任务系统V3.0-").size() + 16);
  // One folder spelt two ways is one name.
  EXPECT_EQ(InstanceMutexName(one.path() / "." / ""), name);
  EXPECT_NE(InstanceMutexName(other.path()), name);

  {
    // first must stay alive during both checks below; the inner block then destroys it so the last
    // check can see the same directory taken again.
    const SingleInstance first(one.path());
    ASSERT_TRUE(first.acquired());
    // A temporary SingleInstance is built and destroyed within this expression, so it only reports
    // whether it could take the name while first still holds it.
    EXPECT_FALSE(SingleInstance(one.path()).acquired());
    EXPECT_TRUE(SingleInstance(other.path()).acquired());
  }
  // The name lives as long as its holder.
  EXPECT_TRUE(SingleInstance(one.path()).acquired());
}

// The code is written in decimal straight after the colon, then two CR LF pairs leave a blank line
// before the second sentence.
TEST(FatalErrorHandler, TheBoxNamesTheCodeBetweenItsTwoSentences) {
  EXPECT_EQ(FatalErrorText(7),
            L"非常报谦，程序遇到严重的问题需要立即退出，错误代码:7\r\n\r\n"
            L"这可能是由于一些文件的访问受到限制或者其它未知原因所导致。");
  // A code above the signed 32-bit range must still appear in full as unsigned decimal, followed
  // by CR LF.
  EXPECT_NE(FatalErrorText(3221225477ul).find(L"错误代码:3221225477\r\n"), std::wstring::npos);
}

// The probe (this program started again) fails; the box it shows is read and closed by its
// helper thread; the process must end with status 0.
TEST(FatalErrorHandler, AFailureOnAnyThreadShowsTheBoxAndEndsTheProcessWithZero) {
  struct Case {
    const char* failure;
    const wchar_t* code;
  };
  // The two failure kinds expect different codes in the box text, yet the process status must be 0
  // for both.
  for (const Case& c : {Case{"crash", L"错误代码:3221225477\r\n"}, Case{"throw", L"错误代码:1000\r\n"}}) {
    SCOPED_TRACE(c.failure);
    velkor::testing::TempDir directory;
    const std::filesystem::path report = directory.path() / "box.txt";
    wchar_t self[MAX_PATH] = {};
    // With a null module handle, GetModuleFileNameW gives this test executable's own path, so the
    // command starts the same binary with the probe switch.
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Both the executable path and the report path are quoted so that spaces in either survive
    // command-line splitting.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --fatal-error-probe " + WideFromUtf8(c.failure) + L" \"" +
                           report.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    const DWORD waited = WaitForSingleObject(process.hProcess, 30000);
    DWORD status = 99;
    GetExitCodeProcess(process.hProcess, &status);
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 98);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The assert comes only after TerminateProcess and both CloseHandle calls, so a child that
    // timed out is ended and its handles released before the test stops.
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(status, 0u);
    // The report is read as raw bytes and decoded as UTF-8. It must start with the box title and a
    // bar, then hold the first sentence followed directly by this case's code.
    std::ifstream in(report, std::ios::binary);
    const std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::wstring box = WideFromUtf8(seen);
    EXPECT_TRUE(box.starts_with(L"严重错误！！|")) << seen;
    EXPECT_NE(box.find(L"非常报谦，程序遇到严重的问题需要立即退出，" + std::wstring(c.code)), std::wstring::npos)
        << seen;
  }
}

// LoginPageUrl appends the fixed login path and query to the base address. IsWebAddress accepts
// lower-case http or https with a host, and refuses spaces, quotes, other schemes, bare file paths
// and the empty string.
TEST(WebPage, OnlyWebAddressesReachTheShell) {
  EXPECT_EQ(LoginPageUrl("http://127.0.0.1:18080"), L"http://127.0.0.1:18080/platform/login.asp?chuli=login");
  struct Case {
    const wchar_t* url;
    bool web;
  };
  const std::vector<Case> cases = {
      {L"http://127.0.0.1:18080/platform/login.asp?chuli=login", true},
      {L"https://www.example.com/", true},
      {L"file:///C:/Windows/System32/calc.exe", false},
      {L"C:\\Windows\\System32\\cmd.exe", false},
      {L"javascript:alert(1)", false},
      {L"http://", false},
      {L"http:///path", false},
      {L"http://host/a b", false},
      {L"http://host/\"&calc", false},
      {L"HTTP://host/", false},  // the platform's address is kept in lower case
      {L"", false},
  };
  // The address is printed as UTF-8 so a failing case names itself.
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.url), c.web) << Utf8FromWide(c.url);
  EXPECT_FALSE(OpenInDefaultBrowser(L"C:\\Windows\\System32\\cmd.exe"));
}

// Events are raised on a worker thread and carried out on the window's thread. The test thread
// keeps pumping messages until the worker ends, so the calls marked as waited for can complete.
TEST(WindowEngineEvents, TheStartButtonFollowsTheWorkAndEventsFromTheWorkThreadArriveInOrder) {
  WindowFixture fixture;
  std::vector<std::wstring> boxesWhenIdle;
  WindowEngineEvents events(fixture.window->queue(), fixture.window->Targets([] {}));

  std::thread work([&events] {
    events.WorkStateChanged(engine::WorkState::LoggingIn);
    for (int i = 0; i < 50; ++i) events.AppendLog(std::to_string(i) + "\r\n", engine::Colour::Violet);
    events.ShowMessage("\xD0\xC5\xCF\xA2\xA3\xBA", "ok");  // GBK 信息：, waited for
    events.WorkStateChanged(engine::WorkState::Stopping);
    events.GrabbedCountChanged(3);
    events.WorkStateChanged(engine::WorkState::Idle);  // waited for
  });
  bool workDone = false;
  // The test thread cannot join the worker and pump at once, so a second thread joins it and sets
  // workDone for PumpUntil to see.
  std::thread waiter([&] {
    work.join();
    workDone = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return workDone; }));
  waiter.join();

  // Each "\r\n" sent comes back from the log as a single "\r", and all 50 lines must arrive in the
  // order sent.
  std::wstring expected;
  for (int i = 0; i < 50; ++i) expected += std::to_wstring(i) + L"\r";
  EXPECT_EQ(LogText(fixture.Control(ControlId::ActivityLog)), expected);
  // ShowMessage is the only call that opens a box, so exactly one is recorded, and its GBK title
  // arrives as wide text.
  ASSERT_EQ(fixture.boxes.boxes.size(), 1u);
  EXPECT_EQ(fixture.boxes.boxes[0].title, L"信息：");
  EXPECT_EQ(fixture.window->form().Text(ControlId::GrabbedCount), L"3");
  // After the final Idle state, the button shows the idle caption again.
  EXPECT_EQ(fixture.window->form().Text(ControlId::StartButton), L"开始工作(&W)");

  // The looks of each state.
  EXPECT_EQ(StartButtonLookOf(engine::WorkState::Working).caption, L"停止工作(&W)");
  // LoggingIn keeps the button enabled, while Stopping both disables it and changes its caption.
  EXPECT_TRUE(StartButtonLookOf(engine::WorkState::LoggingIn).enabled);
  EXPECT_EQ(StartButtonLookOf(engine::WorkState::Stopping).caption, L"正在停止...");
  EXPECT_FALSE(StartButtonLookOf(engine::WorkState::Stopping).enabled);
}

}  // namespace
}  // namespace velkor::win::testing
