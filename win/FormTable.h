// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The controls of the main window as data: each with its Chinese name (the program's
// vocabulary), its kind, its parent, its caption and its place at 96 DPI in the parent's
// client coordinates. The window is built from this table, the layout rules move the
// places, and the keyboard walks its tab chain.
namespace velkor::win {

enum class ControlId : int {
  Tabs,  // 高级选择夹1
  SettingsPanel,
  WorkPanel,
  AcceptedPanel,
  WebPanel,  // 分组框1, 分组框2, 分组框4, 分组框9
  // 任务配置
  AccountFrame,
  CountFrame,
  OptionsFrame,
  BlacklistFrame,  // 分组框5 .. 分组框8
  UserNameLabel,
  UserName,
  PasswordLabel,
  Password,
  ShopLabel,
  ShopArea,
  TakerLabel,
  TakerAccount,
  DepositLabel,
  DepositMin,
  DepositMax,
  ZonesLabel,
  Zones,
  SaveButton,
  TargetLabel,
  TargetCount,
  GrabbedLabel,
  GrabbedCount,
  DelayEnabled,
  DelaySeconds,
  DelayHint,
  ConfirmPayment,
  AutoFilter,
  PerPublisherLimit,
  SoundAlert,
  SoundPath,
  ChooseSoundButton,
  PraiseNowText,
  PraiseNowNoText,
  PraiseDay1Text,
  PraiseDay2Text,
  PraiseDay3Text,
  BlacklistLabel,
  PublisherBlacklist,
  // 抢任务
  WorkButtonsFrame,
  StartButton,
  ClearLogButton,
  ActivityLog,
  // 已接任务
  AcceptedButtonsFrame,
  ClearAcceptedButton,
  AcceptedList,
  // 网页查看
  WebNote,
  OpenInsideButton,
  OpenOutsideButton,
  Count
};
inline constexpr std::size_t kControlCount = static_cast<std::size_t>(ControlId::Count);
[[nodiscard]] constexpr std::size_t Index(ControlId id) { return static_cast<std::size_t>(id); }

enum class ControlKind {
  Tabs,   // the tab control
  Frame,  // a group box that carries controls (a panel of its own)
  Label,
  Edit,
  Password,   // an edit box that shows "*"
  Combo,      // a drop-down list
  CheckList,  // a list whose items carry check boxes
  CheckBox,
  Button,
  RichEdit,  // a log: RichEdit 4.1, plain text in colours
  Note,      // a read-only text in place of a control this build does not have
};

// A place in the parent's client area, in pixels at 96 DPI.
struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Box&) const = default;
};

struct FormEntry {
  ControlId id;
  ControlId parent;  // ControlId::Count: the main window's client area
  std::wstring_view name;
  ControlKind kind;
  std::wstring_view caption;
  Box design;
};

// Every control, parents before their children.
[[nodiscard]] const std::array<FormEntry, kControlCount>& FormTable();
[[nodiscard]] const FormEntry& Entry(ControlId id);

// The four page titles of the tab control and their panels, in page order.
inline constexpr std::array<std::wstring_view, 4> kPageTitles = {L"任务配置", L"抢任务", L"已接任务", L"网页查看"};
inline constexpr std::array<ControlId, 4> kPagePanels = {ControlId::SettingsPanel, ControlId::WorkPanel,
                                                         ControlId::AcceptedPanel, ControlId::WebPanel};

// The items of 组合框_店铺 and 选择列表框_收货区.
inline constexpr std::array<std::wstring_view, 4> kShopAreas = {L"选择店铺", L"淘宝互动区", L"拍拍互动区",
                                                                L"百度互动区"};
inline constexpr std::array<std::wstring_view, 4> kZones = {L"所有等待接手任务", L"1-30元专区", L"31-100元专区",
                                                            L"101以上专区"};

// The controls that take the keyboard, in the order Tab visits them: page by page, each
// page top to bottom and left to right as the controls stand after the first layout.
inline constexpr std::array<ControlId, 31> kTabChain = {
    // 任务配置: the account rows, the deposit row with the delay on its right, the counts,
    // the zone list left of the options, the blacklist, the save button.
    ControlId::UserName, ControlId::Password, ControlId::ShopArea, ControlId::TakerAccount, ControlId::DepositMin,
    ControlId::DepositMax, ControlId::DelayEnabled, ControlId::DelaySeconds, ControlId::TargetCount,
    ControlId::GrabbedCount, ControlId::Zones, ControlId::ConfirmPayment, ControlId::AutoFilter,
    ControlId::PerPublisherLimit, ControlId::SoundAlert, ControlId::SoundPath, ControlId::ChooseSoundButton,
    ControlId::PraiseNowText, ControlId::PraiseNowNoText, ControlId::PraiseDay1Text, ControlId::PraiseDay2Text,
    ControlId::PraiseDay3Text, ControlId::PublisherBlacklist, ControlId::SaveButton,
    // 抢任务 and 已接任务: the buttons above their log.
    ControlId::StartButton, ControlId::ClearLogButton, ControlId::ActivityLog, ControlId::ClearAcceptedButton,
    ControlId::AcceptedList,
    // 网页查看: the layout puts "外部打开网页" left of "内部打开网页".
    ControlId::OpenOutsideButton, ControlId::OpenInsideButton};

// The page (0..3) a control stands on; -1 for the tab control itself.
[[nodiscard]] int PageOf(ControlId id);

}  // namespace velkor::win
