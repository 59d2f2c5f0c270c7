// SPDX-License-Identifier: MIT
// The two logs: the palette's colours, the log format, plain text only, the line cap,
// the caret that follows the end, and clearing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "win/LogView.h"

namespace velkor::win::testing {
namespace {

using engine::Colour;

TEST(LogView, EachAppendKeepsItsColourInTheLogFormatWithTheTextExactlyAsPassed) {
  WindowFixture fixture;
  HWND log = fixture.Control(ControlId::ActivityLog);
  LogView& view = fixture.window->activityLog();
  struct Piece {
    const wchar_t* text;
    Colour colour;
    COLORREF shown;  // red, green, blue as the palette gives them
  };
  const std::vector<Piece> pieces = {
      {L"发现任务\r\n", Colour::Violet, RGB(144, 0, 255)}, {L"接手\r\n", Colour::Red, RGB(255, 0, 0)},
      {L"已达上限", Colour::Purple, RGB(128, 0, 128)},     {L"被抢\r\n", Colour::Blue, RGB(0, 0, 255)},
      {L"黑名单\r\n", Colour::Black, RGB(0, 0, 0)},        {L"通知\r\n", Colour::Notice, RGB(0x60, 0x60, 0x60)},
  };
  for (const Piece& piece : pieces) view.Append(piece.text, piece.colour);

  // CR LF is one break; nothing is added (the purple text runs on into the blue one).
  EXPECT_EQ(LogText(log), L"发现任务\r接手\r已达上限被抢\r黑名单\r通知\r");
  LONG at = 0;
  for (const Piece& piece : pieces) {
    const CHARFORMAT2W format = FormatAt(log, at);
    EXPECT_EQ(format.crTextColor, piece.shown) << at;
    EXPECT_EQ(std::wstring(format.szFaceName), L"宋体");
    EXPECT_EQ(format.yHeight, 200);  // 10 points in twips
    EXPECT_EQ(format.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_AUTOCOLOR), 0u);
    at += static_cast<LONG>(std::wstring(piece.text).size()) - (std::wstring(piece.text).ends_with(L"\r\n") ? 1 : 0);
  }
  EXPECT_EQ(view.lines(), 5);
}

TEST(LogView, PageTextThatLooksLikeRichTextStaysText) {
  WindowFixture fixture;
  HWND log = fixture.Control(ControlId::ActivityLog);
  fixture.window->activityLog().Append(L"{\\rtf1\\ansi {\\b bold}}\r\n", Colour::Violet);
  fixture.window->activityLog().Append(L"{{\\rtf1 x}\r\n", Colour::Red);
  EXPECT_EQ(LogText(log), L"{\\rtf1\\ansi {\\b bold}}\r{{\\rtf1 x}\r");
  EXPECT_EQ(FormatAt(log, 0).crTextColor, RGB(144, 0, 255));
}

TEST(LogView, KeepsTheNewestLinesUpToItsCapAndTheDefaultCapIsTwentyThousand) {
  EXPECT_EQ(kLogMaxLines, 20000);
  WindowFixture fixture;
  HWND log = fixture.Control(ControlId::AcceptedList);
  LogView capped(log, 3);
  for (int i = 1; i <= 5; ++i)
    capped.Append(L"第" + std::to_wstring(i) + L"行\r\n", i % 2 ? Colour::Red : Colour::Blue);
  capped.Append(L"未完", Colour::Violet);
  EXPECT_EQ(LogText(log), L"第3行\r第4行\r第5行\r未完");
  EXPECT_EQ(capped.lines(), 3);
  // The lines kept keep their colours.
  EXPECT_EQ(FormatAt(log, 0).crTextColor, RGB(255, 0, 0));
  EXPECT_EQ(FormatAt(log, 4).crTextColor, RGB(0, 0, 255));

  // A burst of several lines in one text is cut to the cap too.
  capped.Append(L"甲\r\n乙\r\n丙\r\n丁\r\n", Colour::Black);
  EXPECT_EQ(LogText(log), L"乙\r丙\r丁\r");
}

TEST(LogView, AReaderAtTheEndFollowsAndOneElsewhereKeepsThePlace) {
  WindowFixture fixture;
  HWND log = fixture.Control(ControlId::ActivityLog);
  LogView& view = fixture.window->activityLog();
  view.Append(L"一\r\n", Colour::Red);
  view.Append(L"二\r\n", Colour::Red);
  CHARRANGE caret{};
  SendMessageW(log, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&caret));
  EXPECT_EQ(caret.cpMin, 4);

  CHARRANGE reading{0, 1};  // the reader chose the first character
  SendMessageW(log, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&reading));
  view.Append(L"三\r\n", Colour::Red);
  SendMessageW(log, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&caret));
  EXPECT_EQ(caret.cpMin, 0);
  EXPECT_EQ(caret.cpMax, 1);
}

TEST(LogView, TheClearButtonsEmptyTheirOwnLogOnlyAndTheNextLineStartsAtTheTop) {
  WindowFixture fixture;
  fixture.window->activityLog().Append(L"扫描\r\n", Colour::Red);
  fixture.window->acceptedList().Append(L"姓名\r\n", Colour::Red);
  fixture.window->form().ShowPage(1);
  SendMessageW(fixture.Control(ControlId::ClearLogButton), BM_CLICK, 0, 0);
  EXPECT_EQ(LogText(fixture.Control(ControlId::ActivityLog)), L"");
  EXPECT_EQ(LogText(fixture.Control(ControlId::AcceptedList)), L"姓名\r");
  fixture.window->activityLog().Append(L"新\r\n", Colour::Blue);
  EXPECT_EQ(LogText(fixture.Control(ControlId::ActivityLog)), L"新\r");
  EXPECT_EQ(fixture.window->activityLog().lines(), 1);

  fixture.window->form().ShowPage(2);
  SendMessageW(fixture.Control(ControlId::ClearAcceptedButton), BM_CLICK, 0, 0);
  EXPECT_EQ(LogText(fixture.Control(ControlId::AcceptedList)), L"");
}

}  // namespace
}  // namespace velkor::win::testing
