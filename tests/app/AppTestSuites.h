// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <memory>

// The QTest classes of the window's tests; each source file makes its own. The runner
// (AppTestMain.cpp) lists them, so one executable runs them one at a time (one CTest
// entry each) or all together.
namespace velkor::app::testing {

std::unique_ptr<QObject> MakeMainWindowFormTest();
std::unique_ptr<QObject> MakeMainWindowLayoutTest();
std::unique_ptr<QObject> MakeSettingsWindowTest();
std::unique_ptr<QObject> MakeLogViewTest();
std::unique_ptr<QObject> MakeQtEngineEventsTest();
std::unique_ptr<QObject> MakeWindowEventQueueTest();
std::unique_ptr<QObject> MakeExitSequenceTest();
std::unique_ptr<QObject> MakeUserCommandsTest();
std::unique_ptr<QObject> MakeSingleInstanceTest();
std::unique_ptr<QObject> MakeFatalErrorHandlerTest();
std::unique_ptr<QObject> MakeEngineWindowTest();
std::unique_ptr<QObject> MakeStatisticsWindowTest();
std::unique_ptr<QObject> MakeDesktopFitTest();
std::unique_ptr<QObject> MakeNotificationsWindowTest();
std::unique_ptr<QObject> MakePluginLoadingTest();
std::unique_ptr<QObject> MakeCaptionFitTest();
std::unique_ptr<QObject> MakeFrameLinesTest();
std::unique_ptr<QObject> MakeNetworkSettingsWindowTest();

}  // namespace velkor::app::testing
