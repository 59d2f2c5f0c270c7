// SPDX-License-Identifier: MIT
// The main window's controls as the user meets them: names, captions, kinds and places
// (at 96 DPI, after the size-change rules for a known client area), the page switch, the
// order Tab visits them in, and the buttons' Alt letters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "win/FormLayout.h"
#include "win/KeyboardNavigation.h"
#include "win/WideText.h"

namespace velkor::win::testing {
namespace {

// The 64-character buffer holds every expected class name; the longest, SysTabControl32, fits.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring CaptionOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// GetWindowRect gives screen coordinates. Mapping the RECT's two corners into the parent's client
// area gives the place relative to the parent, returned as left, top, width and height.
Box PlaceInParent(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Sizes the window so that its client area is width × height.
void SetClientSize(HWND window, int width, int height) {
  // Up to three tries, because changing the outer size can change the frame itself, so the client
  // area may miss its target after one pass. Returns as soon as the client size is exact.
  for (int attempt = 0; attempt < 3; ++attempt) {
    RECT outer;
    RECT client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    // For example, a wanted width of 870 with a client of 854 gives dw 16, and the outer width
    // grows by 16.
    const int dw = width - client.right;
    const int dh = height - client.bottom;
    if (dw == 0 && dh == 0) return;
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + dw, outer.bottom - outer.top + dh,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// One row of the expected layout: the control's form name, window class, caption (nullptr skips
// it), parent name and place in the parent.
struct Expected {
  const wchar_t* name;
  const wchar_t* windowClass;
  const wchar_t* caption;
  const wchar_t* parent;  // nullptr: the main window
  Box place;              // height -1: not compared (a drop-down list's closed height is the font's)
};

// For a client area of 870 × 620 at 96 DPI, once the window has been sized more than once.
const std::vector<Expected> kLaidOut = {
    {L"高级选择夹1", L"SysTabControl32", L"", nullptr, {2, 8, 866, 610}},
    {L"分组框1", L"VelkorFramePanel", L"", L"高级选择夹1", {5, 31, 857, 574}},
    {L"分组框2", L"VelkorFramePanel", L"", L"高级选择夹1", {6, 28, 857, 574}},
    {L"分组框4", L"VelkorFramePanel", L"", L"高级选择夹1", {6, 28, 857, 574}},
    {L"分组框9", L"VelkorFramePanel", L"", L"高级选择夹1", {5, 31, 857, 574}},
    {L"分组框5", L"VelkorFramePanel", L"", L"分组框1", {4, 11, 848, 109}},
    {L"分组框6", L"VelkorFramePanel", L"", L"分组框1", {4, 119, 848, 90}},
    {L"分组框7", L"VelkorFramePanel", L"", L"分组框1", {4, 210, 848, 130}},
    {L"分组框8", L"VelkorFramePanel", L"", L"分组框1", {4, 340, 848, 184}},
    {L"标签_用户名", L"Static", L"用户名：", L"分组框1", {9, 42, 48, 24}},
    {L"编辑框_用户名", L"Edit", L"", L"分组框1", {61, 42, 136, 23}},
    {L"标签_密码", L"Static", L"密    码：", L"分组框1", {211, 44, 62, 16}},
    {L"编辑框_密码", L"Edit", L"", L"分组框1", {280, 41, 112, 23}},
    {L"标签12", L"Static", L"店  铺：", L"分组框1", {10, 92, 45, 24}},
    {L"组合框_店铺", L"ComboBox", L"选择店铺", L"分组框1", {61, 91, 136, -1}},
    {L"标签13", L"Static", L"接手小号：", L"分组框1", {212, 92, 56, 16}},
    {L"编辑框_小号", L"Edit", L"", L"分组框1", {280, 85, 112, 23}},
    {L"标签14", L"Static", L"担保金 大于等于                   小于等于", L"分组框1", {11, 141, 351, 24}},
    {L"编辑框_担保金大于等于", L"Edit", L"", L"分组框1", {104, 141, 80, 21}},
    {L"编辑框_担保金小于等于", L"Edit", L"", L"分组框1", {263, 141, 80, 21}},
    {L"标签19", L"Static", L"收货方式：", L"分组框1", {11, 244, 53, 24}},
    {L"选择列表框_收货区", L"SysListView32", L"", L"分组框1", {72, 220, 104, 102}},
    {L"按钮_登陆", L"Button", L"保存配置", L"分组框1", {347, 534, 125, 26}},
    {L"标签5", L"Static", L"要抢任务数：", L"分组框6", {29, 68, 72, 16}},
    {L"编辑框_要抢任务数", L"Edit", L"", L"分组框6", {101, 64, 81, 20}},
    {L"标签1", L"Static", L"已抢任务数:", L"分组框6", {211, 59, 184, 24}},
    {L"编辑框_已抢任务数", L"Edit", L"", L"分组框6", {283, 59, 112, 24}},
    {L"选择框_延迟",
     L"Button",
     L"延迟/秒       此处如果选择系统不自动智能延迟根据你设的来延迟",
     L"分组框6",
     {361, 22, 381, 24}},
    {L"编辑框_延迟", L"Edit", L"", L"分组框6", {421, 20, 41, 21}},
    {L"标签3", L"Static", L"推荐软件智能刷新延迟速度会更快不选择此处", L"分组框6", {421, 42, 256, 24}},
    {L"选择框_确认支付", L"Button", L"确认支付", L"分组框7", {211, 9, 80, 24}},
    {L"选择框_自动过滤",
     L"Button",
     L"自动过滤重复任务，对同一发布人一天内发布所有的任务只接     次",
     L"分组框7",
     {211, 28, 408, 24}},
    {L"编辑框_次数", L"Edit", L"", L"分组框7", {556, 26, 24, 23}},
    {L"选择框_任务提示", L"Button", L"接到任务后有提示音    自定义提示音", L"分组框7", {211, 53, 336, 24}},
    {L"编辑框_提示音路径", L"Edit", L"", L"分组框7", {436, 52, 159, 23}},
    {L"按钮_选择声音文件", L"Button", L"选择声音文件", L"分组框7", {598, 53, 81, 24}},
    {L"选择框_马上带字好评", L"Button", L"马上带字好评", L"分组框7", {210, 85, 104, 24}},
    {L"选择框_马上不带字好评", L"Button", L"马上不带字好评", L"分组框7", {318, 85, 104, 24}},
    {L"选择框_一天后带字好评", L"Button", L"一天后带字好评", L"分组框7", {426, 85, 104, 24}},
    {L"选择框_二天后带字好评", L"Button", L"二天后带字好评", L"分组框7", {534, 85, 104, 24}},
    {L"选择框_三天后带字好评", L"Button", L"三天后带字好评", L"分组框7", {641, 85, 104, 24}},
    {L"标签20",
     L"Static",
     L"发布方黑名单（不再接黑名单中发布方的任务，添加多个发布方请用英文逗号或中文逗号分开，如：张三，李四）",
     L"分组框8",
     {8, 36, 640, 16}},
    {L"编辑框_过滤", L"Edit", L"", L"分组框8", {13, 52, 632, 23}},
    {L"分组框3", L"VelkorFramePanel", L"", L"分组框2", {8, 11, 842, 73}},
    {L"按钮_开始", L"Button", L"开始工作(&W)", L"分组框3", {24, 20, 74, 41}},
    {L"按钮_清除", L"Button", L"清空记录(&F)", L"分组框3", {144, 20, 74, 41}},
    {L"超级编辑框1", L"RICHEDIT50W", L"", L"分组框2", {8, 89, 842, 476}},
    {L"分组框10", L"VelkorFramePanel", L"", L"分组框4", {8, 12, 842, 73}},
    {L"按钮1", L"Button", L"清空记录", L"分组框10", {24, 20, 74, 41}},
    {L"超级编辑框2", L"RICHEDIT50W", L"", L"分组框4", {6, 92, 842, 476}},
    {L"网页框1", L"Static", nullptr, L"分组框9", {4, 10, 852, 509}},
    {L"按钮2", L"Button", L"内部打开网页", L"分组框9", {105, 524, 80, 45}},
    {L"按钮3", L"Button", L"外部打开网页", L"分组框9", {15, 524, 80, 45}},
};

TEST(MainWindowForm, EveryControlHasItsKindCaptionParentAndPlace) {
  WindowFixture fixture;
  const MainWindow& window = *fixture.window;
  ASSERT_NE(window.handle(), nullptr);
  ASSERT_EQ(window.dpi(), 96u) << "the places below are those at 96 DPI";
  EXPECT_EQ(CaptionOf(window.handle()), L"Velkor维柯网抢任务系统V3.0");
  // Sizing the window runs the layout rules again after creation, which is the "sized more than
  // once" state kLaidOut describes.
  SetClientSize(window.handle(), 870, 620);
  RECT client;
  GetClientRect(window.handle(), &client);
  ASSERT_EQ(client.right, 870);
  ASSERT_EQ(client.bottom, 620);

  for (const Expected& expected : kLaidOut) {
    SCOPED_TRACE(::testing::Message() << "control " << Utf8FromWide(expected.name));
    HWND control = window.form().Find(expected.name);
    ASSERT_NE(control, nullptr);
    // Window class names compare without case, so a case-insensitive compare matches the class
    // however it was spelled when registered.
    EXPECT_EQ(_wcsicmp(ClassOf(control).c_str(), expected.windowClass), 0) << Utf8FromWide(ClassOf(control));
    if (expected.caption != nullptr) {
      EXPECT_EQ(CaptionOf(control), expected.caption);
    }
    HWND parent = expected.parent == nullptr ? window.handle() : window.form().Find(expected.parent);
    EXPECT_EQ(GetParent(control), parent);
    Box place = PlaceInParent(control);
    // Where the expected height is -1, the measured height is forced to -1 so only the combo box's
    // left, top and width are compared.
    if (expected.place.height < 0) place.height = -1;
    EXPECT_EQ(place, expected.place) << place.left << "," << place.top << " " << place.width << "x" << place.height;
  }
}

TEST(MainWindowForm, OnAScreenOfAnotherDpiEveryPlaceAndTheFontScaleWithIt) {
  WindowFixture fixture;
  MainWindow& window = *fixture.window;
  // The window moves to a screen of 144 DPI (150 %): Windows suggests a place and size.
  RECT suggested{0, 0, 1300, 950};
  // Sends what Windows would send on moving to a 144 DPI screen: both axes in wParam and the
  // suggested window rectangle in lParam.
  SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  ASSERT_EQ(window.dpi(), 144u);
  // MulDiv rounds to the nearest pixel, for example 61 × 144 / 96 = 91.5 becomes 92.
  const auto scaled = [](const Box& design) {
    return Box{MulDiv(design.left, 144, 96), MulDiv(design.top, 144, 96), MulDiv(design.width, 144, 96),
               MulDiv(design.height, 144, 96)};
  };
  // The controls no rule moves stand at their design places, scaled.
  for (const Expected& expected : kLaidOut) {
    const std::wstring name = expected.name;
    // Skips the controls the size rules move or stretch (frames, logs, the tab control, the save
    // button, the web view and its two buttons) and the combo box, whose height is not compared.
    if (name.starts_with(L"分组框") || name.starts_with(L"超级编辑框") || name == L"高级选择夹1" ||
        name == L"按钮_登陆" || name == L"网页框1" || name == L"按钮2" || name == L"按钮3" ||
        expected.place.height < 0) {
      continue;
    }
    SCOPED_TRACE(::testing::Message() << "control " << Utf8FromWide(expected.name));
    EXPECT_EQ(PlaceInParent(window.form().Find(expected.name)), scaled(expected.place));
  }
  // The rules work at 96 DPI on the client area scaled down: the tab control keeps its
  // margins of 2 and 8 design pixels.
  RECT client;
  GetClientRect(window.handle(), &client);
  // The client area scaled back to design pixels, which is what the rules lay out. The tab control
  // keeps 2 on each side and 8 above and 2 below: at 870 × 620 that gives {2, 8, 866, 610}, as in
  // kLaidOut.
  const int designWidth = MulDiv(client.right, 96, 144);
  const int designHeight = MulDiv(client.bottom, 96, 144);
  EXPECT_EQ(PlaceInParent(window.form().Find(L"高级选择夹1")),
            scaled(Box{2, 8, designWidth - 4, designHeight - 8 - 2}));
  // The minimum size scales too.
  MINMAXINFO limits{};
  SendMessageW(window.handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 1167);
  EXPECT_EQ(limits.ptMinTrackSize.y, 846);
  // 9 points at 144 DPI are 18 pixels.
  const auto font = reinterpret_cast<HFONT>(SendMessageW(fixture.Control(ControlId::UserName), WM_GETFONT, 0, 0));
  LOGFONTW face{};
  ASSERT_NE(GetObjectW(font, sizeof(face), &face), 0);
  // A negative lfHeight is the character height: 9 points × 144 / 72 = 18 pixels.
  EXPECT_EQ(face.lfHeight, -18);
}

TEST(MainWindowForm, OpensOnTheSettingsPageWithTheDesignsItemsAndTheTabsSwitchPanels) {
  WindowFixture fixture;
  const MainWindowForm& form = fixture.window->form();
  ShowWindow(fixture.window->handle(), SW_SHOWNORMAL);
  HWND tabs = form[ControlId::Tabs];
  ASSERT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 4);
  const std::vector<std::wstring> titles = {L"任务配置", L"抢任务", L"已接任务", L"网页查看"};
  for (int page = 0; page < 4; ++page) {
    wchar_t text[32] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 32;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(page), reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(text), titles[static_cast<std::size_t>(page)]);
  }
  EXPECT_EQ(form.currentPage(), 0);
  // The shop box has four items with the first selected, and the zone list has four items, all
  // unchecked.
  EXPECT_EQ(SendMessageW(form[ControlId::ShopArea], CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageW(form[ControlId::ShopArea], CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(ListView_GetItemCount(form[ControlId::Zones]), 4);
  for (int zone = 0; zone < 4; ++zone) EXPECT_FALSE(form.ZoneChecked(zone));

  // The user picks "已接任务": only its panel shows.
  SendMessageW(tabs, TCM_SETCURSEL, 2, 0);
  NMHDR change{tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)), TCN_SELCHANGE};
  SendMessageW(fixture.window->handle(), WM_NOTIFY, change.idFrom, reinterpret_cast<LPARAM>(&change));
  for (int page = 0; page < 4; ++page) {
    // kPagePanels is indexed by page, so only the panel at index 2 may be visible.
    EXPECT_EQ(IsWindowVisible(form[kPagePanels[static_cast<std::size_t>(page)]]) != 0, page == 2) << page;
  }
}

// Tab from the first control of each page, as the user presses it.
std::vector<std::wstring> TabWalk(WindowFixture& fixture, int page, std::size_t presses) {
  MainWindowForm& form = fixture.window->form();
  form.ShowPage(page);
  std::vector<std::wstring> visited;
  // With no focus, the first Tab lands on the page's first control. Each press goes to the focused
  // control, or to the window when none is focused, through PreTranslate, which must take it.
  SetFocus(nullptr);
  for (std::size_t i = 0; i < presses; ++i) {
    HWND focus = GetFocus();
    MSG tab{focus != nullptr ? focus : fixture.window->handle(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(fixture.window->PreTranslate(tab));
    std::wstring name = L"?";
    for (const FormEntry& entry : FormTable()) {
      // A focus that matches no form control is recorded as "?", which fails the comparison.
      if (form[entry.id] == GetFocus()) name = entry.name;
    }
    visited.push_back(name);
  }
  return visited;
}

TEST(MainWindowForm, TabVisitsEachPagesControlsInReadingOrderAndWrapsAround) {
  WindowFixture fixture;
  ShowWindow(fixture.window->handle(), SW_SHOWNORMAL);
  SetForegroundWindow(fixture.window->handle());
  const std::vector<std::wstring> settingsPage = {
      L"编辑框_用户名",         L"编辑框_密码",           L"组合框_店铺",           L"编辑框_小号",
      L"编辑框_担保金大于等于", L"编辑框_担保金小于等于", L"选择框_延迟",           L"编辑框_延迟",
      L"编辑框_要抢任务数",     L"编辑框_已抢任务数",     L"选择列表框_收货区",     L"选择框_确认支付",
      L"选择框_自动过滤",       L"编辑框_次数",           L"选择框_任务提示",       L"编辑框_提示音路径",
      L"按钮_选择声音文件",     L"选择框_马上带字好评",   L"选择框_马上不带字好评", L"选择框_一天后带字好评",
      L"选择框_二天后带字好评", L"选择框_三天后带字好评", L"编辑框_过滤",           L"按钮_登陆",
      L"编辑框_用户名"};
  // The last entry repeats the first: Tab past the last control wraps around to the first.
  EXPECT_EQ(TabWalk(fixture, 0, settingsPage.size()), settingsPage);
  EXPECT_EQ(TabWalk(fixture, 1, 4),
            (std::vector<std::wstring>{L"按钮_开始", L"按钮_清除", L"超级编辑框1", L"按钮_开始"}));
  EXPECT_EQ(TabWalk(fixture, 2, 3), (std::vector<std::wstring>{L"按钮1", L"超级编辑框2", L"按钮1"}));
  EXPECT_EQ(TabWalk(fixture, 3, 3), (std::vector<std::wstring>{L"按钮3", L"按钮2", L"按钮3"}));

  // Shift+Tab goes the other way; a disabled control is passed over.
  MainWindowForm& form = fixture.window->form();
  form.ShowPage(0);
  // Going backwards from the first control wraps to the page's last, the save button.
  EXPECT_EQ(NextInTabChain(form, ControlId::UserName, 0, false), ControlId::SaveButton);
  EnableWindow(form[ControlId::Password], FALSE);
  // With the password box disabled, the forward step from the user name jumps over it to the shop
  // box.
  EXPECT_EQ(NextInTabChain(form, ControlId::UserName, 0, true), ControlId::ShopArea);
}

TEST(MainWindowForm, AltLettersClickTheShownButtonsOnly) {
  WindowFixture fixture;
  ShowWindow(fixture.window->handle(), SW_SHOWNORMAL);
  int starts = 0;
  fixture.window->hooks.startClicked = [&starts] { ++starts; };
  // One logged line gives Alt+F something to clear, so the empty log afterwards proves the clear
  // button ran.
  fixture.window->activityLog().Append(L"一行\r\n", engine::Colour::Red);
  const auto altLetter = [&fixture](wchar_t letter) {
    MSG press{fixture.window->handle(), WM_SYSCHAR, static_cast<WPARAM>(letter), 0, 0, {}};
    return fixture.window->PreTranslate(press);
  };

  // On "任务配置" the work page's buttons are not shown: Alt+W is the menu's to refuse.
  EXPECT_FALSE(altLetter(L'w'));
  EXPECT_EQ(starts, 0);

  fixture.window->form().ShowPage(1);
  EXPECT_TRUE(altLetter(L'w'));
  EXPECT_EQ(starts, 1);
  // An upper-case letter works as well as the lower-case w above; Alt+F clears the log.
  EXPECT_TRUE(altLetter(L'F'));
  EXPECT_EQ(LogText(fixture.Control(ControlId::ActivityLog)), L"");
  // Enter in a one-line box is dropped (the box would only beep); a button keeps its keys.
  const auto enterInto = [&fixture](ControlId id) {
    MSG enter{fixture.Control(id), WM_CHAR, L'\r', 0, 0, {}};
    return fixture.window->PreTranslate(enter);
  };
  // Enter in a one-line box is taken by PreTranslate; on a button it is passed on.
  EXPECT_TRUE(enterInto(ControlId::UserName));
  EXPECT_FALSE(enterInto(ControlId::StartButton));
  // A disabled Start button (while the work stops) takes no click.
  fixture.window->ShowStartButton({L"正在停止...", false});
  // The Start button is disabled while stopping, so Alt+W is not taken and the start count stays
  // 1.
  EXPECT_FALSE(altLetter(L'w'));
  EXPECT_EQ(starts, 1);
}

// Reads each item's text by position; the 64-character buffer fits every expected item.
std::vector<std::wstring> MenuTexts(HMENU menu) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    texts.emplace_back(text);
  }
  return texts;
}

TEST(MainWindowForm, TheMenusAndTheAdaptivePacingItemThatIsASetting) {
  WindowFixture fixture;
  HWND window = fixture.window->handle();
  HMENU bar = GetMenu(window);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(MenuTexts(bar), (std::vector<std::wstring>{L"帮助", L"关于", L"工具"}));
  EXPECT_EQ(MenuTexts(GetSubMenu(bar, 0)), std::vector<std::wstring>{L"使用帮助"});
  // No maker's link is configured in this build of the tests: only the program's own box.
  EXPECT_EQ(MenuTexts(GetSubMenu(bar, 1)), std::vector<std::wstring>{L"关于本程序…"});
  HMENU tools = GetSubMenu(bar, 2);
  EXPECT_EQ(MenuTexts(tools), (std::vector<std::wstring>{L"自适应刷新", L"通知设置...", L"网络设置...", L"运行统计"}));

  // A settings file without the key: on, and checked.
  const auto pacingChecked = [tools] { return (GetMenuState(tools, 0, MF_BYPOSITION) & MF_CHECKED) != 0; };
  EXPECT_TRUE(pacingChecked());
  EXPECT_TRUE(fixture.live.Flag(&settings::Settings::adaptivePacing));
  const UINT pacingItem = GetMenuItemID(tools, 0);
  // Sending the item's command toggles both the menu check mark and the live setting.
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(pacingItem, 0), 0);
  EXPECT_FALSE(pacingChecked());
  EXPECT_FALSE(fixture.live.Flag(&settings::Settings::adaptivePacing));
  // Turned on again by the user: a notice line says where the pacing starts.
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(pacingItem, 0), 0);
  EXPECT_TRUE(pacingChecked());
  EXPECT_TRUE(fixture.live.Flag(&settings::Settings::adaptivePacing));
  HWND log = fixture.Control(ControlId::ActivityLog);
  // Only the turn back on writes a line; turning off wrote none, so there is exactly one.
  EXPECT_EQ(fixture.window->activityLog().lines(), 1);
  EXPECT_EQ(FormatAt(log, 0).crTextColor, static_cast<COLORREF>(engine::Colour::Notice));

  // The other items reach the program's hooks, and help shows its box.
  int opened = 0;
  // Weights of 1, 10 and 100 make 111 the only total reached when each hook runs exactly once; a
  // missed or repeated hook gives another sum.
  fixture.window->hooks.notifySettingsRequested = [&opened] { opened += 1; };
  fixture.window->hooks.networkSettingsRequested = [&opened] { opened += 10; };
  fixture.window->hooks.statisticsRequested = [&opened] { opened += 100; };
  for (int item = 1; item <= 3; ++item) {
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(GetMenuItemID(tools, item), 0), 0);
  }
  EXPECT_EQ(opened, 111);
  // The help item's box goes to the fixture's box recorder rather than a real dialog.
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(GetMenuItemID(GetSubMenu(bar, 0), 0), 0), 0);
  ASSERT_EQ(fixture.boxes.boxes.size(), 1u);
  EXPECT_EQ(fixture.boxes.boxes[0].title, L"信息：");
  EXPECT_TRUE(fixture.boxes.boxes[0].text.starts_with(
      L"1.配置\r\n   在配置界面填入信息，保存。\r\n\r\n2.运行\r\n   点击抢任务按钮开始\r\n   "
      L"抢任务过程中可以修改配置，保存后生效\r\n   抢到任务后，右下角图标会闪烁20下，弹出汽泡提示6秒.\t\r\n\r\n"
      L"3.如果抢不到任务\r\n  首先看看配置对不对"));
}

TEST(MainWindowLayout, TheOptionsFrameIsShorterOnTheFirstPassOnly) {
  // The worked example: 770 × 520, first pass then a second.
  FormGeometry geometry = DesignGeometry();
  // The geometry is carried from call to call, and the options frame's height differs between the
  // first pass and the second.
  ApplyMainWindowLayout(geometry, 770, 520);
  EXPECT_EQ(geometry[Index(ControlId::OptionsFrame)].height, 119);
  EXPECT_EQ(geometry[Index(ControlId::SettingsPanel)], (Box{5, 31, 757, 474}));
  EXPECT_EQ(geometry[Index(ControlId::ActivityLog)], (Box{8, 89, 742, 376}));
  EXPECT_EQ(geometry[Index(ControlId::OpenOutsideButton)], (Box{15, 424, 80, 45}));
  ApplyMainWindowLayout(geometry, 770, 520);
  EXPECT_EQ(geometry[Index(ControlId::OptionsFrame)].height, 130);
  // From then on the layout depends on the size alone.
  FormGeometry again = geometry;
  ApplyMainWindowLayout(again, 770, 520);
  EXPECT_EQ(again, geometry);
}

}  // namespace
}  // namespace velkor::win::testing
