// SPDX-License-Identifier: MIT
#include "FormLayout.h"

namespace velkor::win {

FormGeometry DesignGeometry() {
  FormGeometry geometry;
  for (const FormEntry& entry : FormTable()) geometry[Index(entry.id)] = entry.design;
  return geometry;
}

// Every size and place here is at 96 DPI. A client area of 770 × 538 gives the tab control back
// its design size: 770 − 2 × 2 = 766 wide and 538 − 8 − 2 = 528 high.
void ApplyMainWindowLayout(FormGeometry& g, int W, int H) {
  using C = ControlId;
  auto at = [&g](C id) -> Box& { return g[Index(id)]; };
  Box& tabs = at(C::Tabs);
  Box& panel1 = at(C::SettingsPanel);
  Box& webPanel = at(C::WebPanel);
  Box& account = at(C::AccountFrame);
  Box& count = at(C::CountFrame);
  Box& options = at(C::OptionsFrame);
  Box& blacklist = at(C::BlacklistFrame);
  const Box& clearAccepted = at(C::ClearAcceptedButton);
  Box& workButtons = at(C::WorkButtonsFrame);
  Box& activityLog = at(C::ActivityLog);
  Box& acceptedList = at(C::AcceptedList);
  Box& webNote = at(C::WebNote);
  Box& inside = at(C::OpenInsideButton);
  Box& outside = at(C::OpenOutsideButton);

  tabs.width = W - 2 * tabs.left;
  tabs.height = H - tabs.top - tabs.left;

  // W − 2.1 × left − 2 cut towards zero, in tenths so that no rounding of 2.1 creeps in.
  panel1.width = (10 * W - 21 * panel1.left - 20) / 10;
  // At H = 538 this is 538 − 31 − 5 − 10 = 492. The width above gives (7700 − 105 − 20) / 10 = 757
  // at W = 770.
  panel1.height = H - panel1.top - panel1.left - 10;
  // The other three pages take the settings page's size, so the web panel's design of 385 × 265 is
  // gone after the first pass.
  for (C panel : {C::WorkPanel, C::AcceptedPanel, C::WebPanel}) {
    at(panel).width = panel1.width;
    at(panel).height = panel1.height;
  }

  // At a panel width of 757 this is 757 − 4 − 5 = 748, the design width. The top, 31 − 20 = 11,
  // comes from the panel's place on the tab control.
  account.width = panel1.width - account.left - 5;
  account.top = panel1.top - 20;
  // The count frame's top never moves here, so this is 119 − 10 = 109 on every pass.
  account.height = count.top - 10;

  count.height = options.top - 120;
  options.height = blacklist.top - 210;  // before the blacklist frame moves
  // The top comes from the accepted page's button, which no step moves: 20 + 320 = 340. So the
  // options frame is 329 − 210 = 119 high on the first pass and 340 − 210 = 130 after.
  blacklist.top = clearAccepted.top + 320;
  blacklist.height = panel1.height - clearAccepted.top - 370;

  // At a panel height of 492 the save button stands at 452, 40 px above the panel's bottom.
  at(C::SaveButton).top = panel1.height - 40;

  // Both logs and both button frames share one width: 748 − 6 = 742.
  const int logWidth = account.width - 6;
  workButtons.width = logWidth;
  activityLog.width = logWidth;
  at(C::AcceptedButtonsFrame).width = logWidth;
  acceptedList.width = logWidth;

  // The height counts from the whole client height, not the panel: 538 − 73 − 11 − 60 = 394. The
  // accepted list takes the same height even though its top is 92, not 89.
  activityLog.height = H - workButtons.height - workButtons.top - 60;
  acceptedList.height = activityLog.height;

  count.width = account.width;
  options.width = account.width;
  blacklist.width = account.width;

  webNote.width = webPanel.width - 5;
  webNote.height = webPanel.height - 65;

  // With the web panel at 757 × 492 the note becomes 752 × 427. The buttons then stand at 492 − 10
  // − 40 = 442 and are 492 − 427 − 20 = 45 high.
  inside.top = webPanel.height - webNote.top - 40;
  inside.height = webPanel.height - webNote.height - 20;
  outside.top = inside.top;
  outside.height = inside.height;
  inside.left = webPanel.left + 100;
  // Example: inside.left = 5 + 100 = 105, so outside.left = 105 − 80 − 10 = 15. This puts 外部打开网页
  // left of 内部打开网页.
  outside.left = inside.left - inside.width - 10;
}

}  // namespace velkor::win
