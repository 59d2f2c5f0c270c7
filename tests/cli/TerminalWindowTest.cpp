// SPDX-License-Identifier: MIT
#include "cli/TerminalWindow.h"

#include <gtest/gtest.h>

#include <sstream>

#include "text/Encoding.h"

namespace velkor::cli {
namespace {

// Turns a UTF-8 literal into GBK bytes, the form the window's input takes in these tests; the
// expected output is always UTF-8.
std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

TEST(TerminalWindow, PrintsLogLinesAsUtf8WithTheirColourOnATerminal) {
  std::ostringstream out, err;
  // The last argument turns colour on: Red becomes SGR 31 and Blue SGR 34, each closed by SGR 0,
  // while Black lines get no escape at all.
  TerminalWindow window({}, out, err, true);
  window.AppendLog(G("准备就绪，开始扫描。。。。\r\n"), Colour::Red);
  // One call with two CRLF-ended lines prints both, each CRLF turned into a single newline.
  window.AppendLog(G("甲\r\n继续扫描......\r\n"), Colour::Black);
  window.AppendLog(G("乙\r\n"), Colour::Blue);
  EXPECT_EQ(out.str(),
            "\x1b[31m准备就绪，开始扫描。。。。\x1b[0m\n"
            "甲\n继续扫描......\n"
            "\x1b[34m乙\x1b[0m\n");
  EXPECT_EQ(err.str(), "");
}

TEST(TerminalWindow, PrintsTheProgramsNoticesInDarkGreyApartFromBlacklistLines) {
  std::ostringstream out, err;
  TerminalWindow window({}, out, err, true);
  // Notice lines take SGR 90, unlike Black ones, which stay plain.
  window.AppendLog(G("没有可用的系统密钥环。\r\n"), Colour::Notice);
  window.AppendLog(G("黑\r\n"), Colour::Black);
  EXPECT_EQ(out.str(), "\x1b[90m没有可用的系统密钥环。\x1b[0m\n黑\n");
}

TEST(TerminalWindow, PrintsPlainTextElsewhereAndMarksAcceptedTasks) {
  std::ostringstream out, err;
  // Without colour no escapes are written, and AppendAccepted puts its fixed marker before the
  // text.
  TerminalWindow window({}, out, err, false);
  window.AppendLog(G("紫\r\n"), Colour::Violet);
  window.AppendAccepted(G("姓名：张三\r\n"), Colour::Red);
  EXPECT_EQ(out.str(), "紫\n[已接任务] 姓名：张三\n");
}

TEST(TerminalWindow, KeepsThePlatformsControlBytesOffTheTerminal) {
  std::ostringstream out, err;
  TerminalWindow window({}, out, err, false);
  // Raw ASCII with no GBK conversion: the ESC byte and the lone CR each become '?', and only CRLF
  // ends the line, so this input gives a?[2Jb?c and a newline.
  window.AppendLog("a\x1b[2Jb\rc\r\n", Colour::Red);
  EXPECT_EQ(out.str(), "a?[2Jb?c\n");
}

TEST(TerminalWindow, MessageBoxesBecomeErrorLines) {
  std::ostringstream out, err;
  TerminalWindow window({}, out, err, true);
  // Title and text go to the error stream after the program's name, while LastMessage keeps only
  // the text, in UTF-8.
  window.ShowMessage(G("信息："), G("你的用户名错误！"));
  EXPECT_EQ(err.str(), "velkor-grab: 信息：你的用户名错误！\n");
  EXPECT_EQ(window.LastMessage(), "你的用户名错误！");
  EXPECT_EQ(out.str(), "");
}

TEST(TerminalWindow, ServesTheLoadedSettingsAndKeepsTheCount) {
  settings::Settings s;
  s.userName = G("张三");
  s.shopArea = 2;
  s.zones = {false, true, false, false};
  s.autoFilter = true;
  std::ostringstream out, err;
  TerminalWindow window(s, out, err, false);
  EXPECT_EQ(window.ReadText(&settings::Settings::userName), G("张三"));
  EXPECT_EQ(window.ReadShopArea(), 2);
  EXPECT_FALSE(window.ReadZone(0));
  EXPECT_TRUE(window.ReadZone(1));
  // Index 4 lies past the four zones and reads as false.
  EXPECT_FALSE(window.ReadZone(4));
  EXPECT_TRUE(window.ReadFlag(&settings::Settings::autoFilter));
  // The count text stays empty until the window is given one.
  EXPECT_EQ(window.GrabbedCountText(), "");
  window.SetGrabbedCountText("2");
  EXPECT_EQ(window.GrabbedCountText(), "2");
}

}  // namespace
}  // namespace velkor::cli
