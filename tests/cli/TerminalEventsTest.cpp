// SPDX-License-Identifier: MIT
#include "cli/TerminalEvents.h"

#include <gtest/gtest.h>

#include <sstream>

#include "text/Encoding.h"

namespace velkor::cli {
namespace {

// Log text reaches TerminalEvents as GBK, so each input is converted from UTF-8 first.
std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

TEST(TerminalEvents, PrintsLogLinesAsUtf8WithTheirColourOnATerminal) {
  std::ostringstream out, err;
  // The third argument marks the output as a terminal, which turns on the colour escapes.
  TerminalEvents events(out, err, true);
  events.AppendLog(G("准备就绪，开始扫描。。。。\r\n"), engine::Colour::Red);
  events.AppendLog(G("甲\r\n继续扫描......\r\n"), engine::Colour::Black);
  events.AppendLog(G("乙\r\n"), engine::Colour::Blue);
  // CRLF becomes LF, and a chunk with two lines is printed as two lines. Red uses code 31, blue
  // code 34, and black gets no escape at all.
  EXPECT_EQ(out.str(),
            "\x1b[31m准备就绪，开始扫描。。。。\x1b[0m\n"
            "甲\n继续扫描......\n"
            "\x1b[34m乙\x1b[0m\n");
  EXPECT_EQ(err.str(), "");
}

TEST(TerminalEvents, PrintsTheProgramsNoticesInDarkGreyApartFromBlacklistLines) {
  std::ostringstream out, err;
  TerminalEvents events(out, err, true);
  events.AppendLog(G("没有可用的系统密钥环。\r\n"), engine::Colour::Notice);
  events.AppendLog(G("黑\r\n"), engine::Colour::Black);
  // Notices use code 90. A Black line directly after a notice still prints without colour.
  EXPECT_EQ(out.str(), "\x1b[90m没有可用的系统密钥环。\x1b[0m\n黑\n");
}

TEST(TerminalEvents, PrintsPlainTextElsewhereAndMarksAcceptedTasks) {
  std::ostringstream out, err;
  // With false there is no terminal, so no escape codes are written. An accepted task is printed
  // with a prefix instead of a colour.
  TerminalEvents events(out, err, false);
  events.AppendLog(G("紫\r\n"), engine::Colour::Violet);
  events.AppendAccepted(G("姓名：张三\r\n"), engine::Colour::Red);
  EXPECT_EQ(out.str(), "紫\n[已接任务] 姓名：张三\n");
}

TEST(TerminalEvents, KeepsThePlatformsControlBytesOffTheTerminal) {
  std::ostringstream out, err;
  TerminalEvents events(out, err, false);
  // The bytes go in raw. The escape byte and the lone CR each become '?', while the final CRLF
  // becomes LF.
  events.AppendLog("a\x1b[2Jb\rc\r\n", engine::Colour::Red);
  EXPECT_EQ(out.str(), "a?[2Jb?c\n");
}

TEST(TerminalEvents, AnOutputThatCannotBeWrittenIsClosedForGood) {
  std::ostringstream err;
  // The stream writes through a separate buffer, so the bytes actually written can be read after
  // the stream is marked bad.
  std::stringbuf target;
  std::ostream out(&target);
  TerminalEvents events(out, err, false);
  events.AppendLog(G("一\r\n"), engine::Colour::Red);
  EXPECT_FALSE(events.OutputClosed());
  out.setstate(std::ios::badbit);  // what a write to a pipe without a reader leaves
  events.AppendLog(G("二\r\n"), engine::Colour::Red);
  // A write that fails marks the output closed.
  EXPECT_TRUE(events.OutputClosed());
  // Clearing the stream's state does not reopen the output, so 三 is never written.
  out.clear();
  events.AppendLog(G("三\r\n"), engine::Colour::Red);
  EXPECT_EQ(target.str(), "一\n");
  // The failed write is not reported on standard error.
  EXPECT_EQ(err.str(), "");
}

TEST(TerminalEvents, MessageBoxesBecomeErrorLines) {
  std::ostringstream out, err;
  TerminalEvents events(out, err, true);
  // The caption and the text are joined and printed on standard error after the program name.
  // Nothing goes to standard output.
  events.ShowMessage(G("信息："), G("你的用户名错误！"));
  EXPECT_EQ(err.str(), "velkor-grab: 信息：你的用户名错误！\n");
  // LastMessage keeps only the text, converted to UTF-8, without the caption.
  EXPECT_EQ(events.LastMessage(), "你的用户名错误！");
  EXPECT_EQ(out.str(), "");
}

TEST(TerminalEvents, AProblemIsSaidOnceOnStandardError) {
  std::ostringstream out, err;
  TerminalEvents events(out, err, false);
  events.ReportProblem(G("发布人记录保存失败：磁盘已满。\r\n"));
  EXPECT_EQ(out.str(), "");
  // The CRLF is stripped, the program name is added in front, and the problem is printed once, on
  // standard error only.
  EXPECT_EQ(err.str(), "velkor-grab: 发布人记录保存失败：磁盘已满。\n");
}

}  // namespace
}  // namespace velkor::cli
