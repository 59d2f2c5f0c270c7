// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <optional>

#include "FormTable.h"

namespace velkor::win {

class MainWindowForm;

// The keyboard of the main window, before a message is dispatched: Tab and Shift+Tab walk
// the form's tab chain (kTabChain) among the controls of the page in front, and Alt with
// a button's mnemonic letter ("开始工作(&W)": Alt+W) clicks that button when it is shown
// and enabled; Enter and Esc typed into a one-line box are dropped. True when the message
// was taken.
bool HandleNavigationKey(const MSG& message, HWND mainWindow, const MainWindowForm& form);

// The control Tab (forward) or Shift+Tab moves to from `from` on `page`; nothing when
// the page has no control that can take the focus.
[[nodiscard]] std::optional<ControlId> NextInTabChain(const MainWindowForm& form, std::optional<ControlId> from,
                                                      int page, bool forward);

}  // namespace velkor::win
