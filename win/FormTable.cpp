// SPDX-License-Identifier: MIT
#include "FormTable.h"

namespace velkor::win {

namespace {

using C = ControlId;
using K = ControlKind;
// A parent of ControlId::Count stands for the main window's client area. Only the tab control uses
// it.
constexpr C kClient = C::Count;

// One row per control: id, parent, name, kind, caption and design box. The runs of spaces in some
// captions leave gaps where other controls stand over the label. For example, DepositLabel spans
// 11 to 362, and DepositMin (left 104) and DepositMax (left 263) sit inside that span.
constexpr std::array<FormEntry, kControlCount> kTable = {{
    {C::Tabs, kClient, L"高级选择夹1", K::Tabs, L"", {2, 8, 766, 528}},
    // The panels stand on the tab control itself, as the pages of a Windows tab control
    // do, so their places count from the tab control's corner (the tab strip included).
    {C::SettingsPanel, C::Tabs, L"分组框1", K::Frame, L"", {5, 31, 755, 494}},
    {C::WorkPanel, C::Tabs, L"分组框2", K::Frame, L"", {6, 28, 752, 492}},
    {C::AcceptedPanel, C::Tabs, L"分组框4", K::Frame, L"", {6, 28, 755, 495}},
    {C::WebPanel, C::Tabs, L"分组框9", K::Frame, L"", {5, 31, 385, 265}},

    {C::AccountFrame, C::SettingsPanel, L"分组框5", K::Frame, L"", {4, 8, 748, 112}},
    {C::CountFrame, C::SettingsPanel, L"分组框6", K::Frame, L"", {4, 119, 748, 92}},
    {C::OptionsFrame, C::SettingsPanel, L"分组框7", K::Frame, L"", {4, 210, 748, 120}},
    {C::BlacklistFrame, C::SettingsPanel, L"分组框8", K::Frame, L"", {4, 329, 748, 112}},
    {C::UserNameLabel, C::SettingsPanel, L"标签_用户名", K::Label, L"用户名：", {9, 42, 48, 24}},
    {C::UserName, C::SettingsPanel, L"编辑框_用户名", K::Edit, L"", {61, 42, 136, 23}},
    {C::PasswordLabel, C::SettingsPanel, L"标签_密码", K::Label, L"密    码：", {211, 44, 62, 16}},
    {C::Password, C::SettingsPanel, L"编辑框_密码", K::Password, L"", {280, 41, 112, 23}},
    {C::ShopLabel, C::SettingsPanel, L"标签12", K::Label, L"店  铺：", {10, 92, 45, 24}},
    {C::ShopArea, C::SettingsPanel, L"组合框_店铺", K::Combo, L"", {61, 91, 136, 20}},
    {C::TakerLabel, C::SettingsPanel, L"标签13", K::Label, L"接手小号：", {212, 92, 56, 16}},
    {C::TakerAccount, C::SettingsPanel, L"编辑框_小号", K::Edit, L"", {280, 85, 112, 23}},
    {C::DepositLabel,
     C::SettingsPanel,
     L"标签14",
     K::Label,
     L"担保金 大于等于                   小于等于",
     {11, 141, 351, 24}},
    {C::DepositMin, C::SettingsPanel, L"编辑框_担保金大于等于", K::Edit, L"", {104, 141, 80, 21}},
    {C::DepositMax, C::SettingsPanel, L"编辑框_担保金小于等于", K::Edit, L"", {263, 141, 80, 21}},
    {C::ZonesLabel, C::SettingsPanel, L"标签19", K::Label, L"收货方式：", {11, 244, 53, 24}},
    {C::Zones, C::SettingsPanel, L"选择列表框_收货区", K::CheckList, L"", {72, 220, 104, 102}},
    {C::SaveButton, C::SettingsPanel, L"按钮_登陆", K::Button, L"保存配置", {347, 449, 125, 26}},

    {C::TargetLabel, C::CountFrame, L"标签5", K::Label, L"要抢任务数：", {29, 68, 72, 16}},
    {C::TargetCount, C::CountFrame, L"编辑框_要抢任务数", K::Edit, L"", {101, 64, 81, 20}},
    {C::GrabbedLabel, C::CountFrame, L"标签1", K::Label, L"已抢任务数:", {211, 59, 184, 24}},
    {C::GrabbedCount, C::CountFrame, L"编辑框_已抢任务数", K::Edit, L"", {283, 59, 112, 24}},
    {C::DelayEnabled,
     C::CountFrame,
     L"选择框_延迟",
     K::CheckBox,
     L"延迟/秒       此处如果选择系统不自动智能延迟根据你设的来延迟",
     {361, 22, 381, 24}},
    {C::DelaySeconds, C::CountFrame, L"编辑框_延迟", K::Edit, L"", {421, 20, 41, 21}},
    {C::DelayHint, C::CountFrame, L"标签3", K::Label, L"推荐软件智能刷新延迟速度会更快不选择此处", {421, 42, 256, 24}},

    {C::ConfirmPayment, C::OptionsFrame, L"选择框_确认支付", K::CheckBox, L"确认支付", {211, 9, 80, 24}},
    {C::AutoFilter,
     C::OptionsFrame,
     L"选择框_自动过滤",
     K::CheckBox,
     L"自动过滤重复任务，对同一发布人一天内发布所有的任务只接     次",
     {211, 28, 408, 24}},
    {C::PerPublisherLimit, C::OptionsFrame, L"编辑框_次数", K::Edit, L"", {556, 26, 24, 23}},
    {C::SoundAlert,
     C::OptionsFrame,
     L"选择框_任务提示",
     K::CheckBox,
     L"接到任务后有提示音    自定义提示音",
     {211, 53, 336, 24}},
    {C::SoundPath, C::OptionsFrame, L"编辑框_提示音路径", K::Edit, L"", {436, 52, 159, 23}},
    {C::ChooseSoundButton, C::OptionsFrame, L"按钮_选择声音文件", K::Button, L"选择声音文件", {598, 53, 81, 24}},
    {C::PraiseNowText, C::OptionsFrame, L"选择框_马上带字好评", K::CheckBox, L"马上带字好评", {210, 85, 104, 24}},
    {C::PraiseNowNoText, C::OptionsFrame, L"选择框_马上不带字好评", K::CheckBox, L"马上不带字好评", {318, 85, 104, 24}},
    {C::PraiseDay1Text, C::OptionsFrame, L"选择框_一天后带字好评", K::CheckBox, L"一天后带字好评", {426, 85, 104, 24}},
    {C::PraiseDay2Text, C::OptionsFrame, L"选择框_二天后带字好评", K::CheckBox, L"二天后带字好评", {534, 85, 104, 24}},
    {C::PraiseDay3Text, C::OptionsFrame, L"选择框_三天后带字好评", K::CheckBox, L"三天后带字好评", {641, 85, 104, 24}},

    {C::BlacklistLabel,
     C::BlacklistFrame,
     L"标签20",
     K::Label,
     L"发布方黑名单（不再接黑名单中发布方的任务，添加多个发布方请用英文逗号或中文逗号分开，如：张三，李四）",
     {8, 36, 640, 16}},
    {C::PublisherBlacklist, C::BlacklistFrame, L"编辑框_过滤", K::Edit, L"", {13, 52, 632, 23}},

    {C::WorkButtonsFrame, C::WorkPanel, L"分组框3", K::Frame, L"", {8, 11, 736, 73}},
    {C::StartButton, C::WorkButtonsFrame, L"按钮_开始", K::Button, L"开始工作(&W)", {24, 20, 74, 41}},
    {C::ClearLogButton, C::WorkButtonsFrame, L"按钮_清除", K::Button, L"清空记录(&F)", {144, 20, 74, 41}},
    {C::ActivityLog, C::WorkPanel, L"超级编辑框1", K::RichEdit, L"", {8, 89, 736, 395}},

    {C::AcceptedButtonsFrame, C::AcceptedPanel, L"分组框10", K::Frame, L"", {8, 12, 736, 73}},
    {C::ClearAcceptedButton, C::AcceptedButtonsFrame, L"按钮1", K::Button, L"清空记录", {24, 20, 74, 41}},
    {C::AcceptedList, C::AcceptedPanel, L"超级编辑框2", K::RichEdit, L"", {6, 92, 741, 395}},

    // No browser is embedded here: the note says so where the page would show.
    {C::WebNote,
     C::WebPanel,
     L"网页框1",
     K::Note,
     L"本程序不内嵌浏览器：“内部打开网页”和“外部打开网页”都用系统的默认浏览器打开平台的登录页。",
     {4, 10, 352, 199}},
    {C::OpenInsideButton, C::WebPanel, L"按钮2", K::Button, L"内部打开网页", {40, 216, 80, 32}},
    {C::OpenOutsideButton, C::WebPanel, L"按钮3", K::Button, L"外部打开网页", {144, 216, 80, 32}},
}};

// The lambda runs at compile time. Each row i must carry the id whose index is i, so every
// ControlId appears exactly once and in order. A row that is moved, missing or doubled stops the
// build.
static_assert(
    [] {
      for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (Index(kTable[i].id) != i) return false;
      }
      return true;
    }(),
    "the table lists the controls in the order of ControlId");

}  // namespace

// The table is a static constant, so the reference stays valid for the whole program.
const std::array<FormEntry, kControlCount>& FormTable() { return kTable; }

// Indexes by id directly, which relies on the order the static_assert proves. ControlId::Count has
// no row and is out of range here.
const FormEntry& Entry(ControlId id) { return kTable[Index(id)]; }

// Walks up the parents until the client area, checking each level against the four page panels.
// Example: StartButton → WorkButtonsFrame → WorkPanel gives page 1. A panel gives its own page.
int PageOf(ControlId id) {
  for (ControlId at = id; at != ControlId::Count; at = Entry(at).parent) {
    for (std::size_t page = 0; page < kPagePanels.size(); ++page) {
      if (at == kPagePanels[page]) return static_cast<int>(page);
    }
  }
  // In this table only the tab control gets here: its parent is the client area, and every other
  // chain passes a page panel.
  return -1;
}

}  // namespace velkor::win
